/*
 * Checks a byte queue and a text builder by what comes out of them after known input. The random
 * test keeps a std::deque beside the pipe, makes the same change to both and compares contents and
 * size after every step. The other tests fix the edge cases: empty, null and negative requests, a
 * large total made of small pushes, and texts given with and without a length.
 */
#include "zul/core/BytePipe.h"
#include "zul/core/StringPipe.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace
{

// Random pushes and pops of sizes around the block size must give back
// exactly the bytes pushed, in order.
TEST(BytePipe, MatchesAQueueUnderRandomPushAndPop)
{
    BytePipe pipe;
    std::deque<std::uint8_t> model;
    // The fixed seed makes a failing step number repeatable.
    std::mt19937 random(7);
    std::uint8_t next = 0;
    for (int step = 0; step < 400; step++)
    {
        std::int64_t size = random() % 3 == 0 ? std::int64_t(random() % 200000) : std::int64_t(random() % 100);
        if (random() % 2)
        {
            std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
            // The counter runs on from push to push and wraps after 255, so lost or reordered
            // bytes show up as a wrong value.
            for (auto &byte : data)
                model.push_back(byte = next++);
            ASSERT_TRUE(pipe.Push(data.data(), size));
        }
        else
        {
            std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
            // Asking for more than is held is no error: with 30 bytes in the pipe and a size of
            // 100, Pop must return 30.
            std::int64_t expected = std::min<std::int64_t>(size, std::int64_t(model.size()));
            ASSERT_EQ(pipe.Pop(data.data(), size), expected);
            for (std::int64_t i = 0; i < expected; i++)
            {
                ASSERT_EQ(data[std::size_t(i)], model.front()) << "step " << step;
                model.pop_front();
            }
        }
        ASSERT_EQ(pipe.Sizeof(), std::int64_t(model.size()));
    }
}

TEST(BytePipe, PeekLeavesTheDataAndEdgesAreHarmless)
{
    BytePipe pipe;
    EXPECT_TRUE(pipe.Push("abc", 3));
    EXPECT_TRUE(pipe.Push("x", 0));
    EXPECT_FALSE(pipe.Push(nullptr, 3));
    char out[4] = {};
    EXPECT_EQ(pipe.Peek(out, 2), 2);
    // The array began as zeros, so the two peeked bytes are already terminated.
    EXPECT_EQ(std::string(out), "ab");
    EXPECT_EQ(pipe.Sizeof(), 3);
    EXPECT_EQ(pipe.Pop(out, -1), 0);
    EXPECT_EQ(pipe.Pop(nullptr, 3), 0);
    pipe.Empty();
    EXPECT_EQ(pipe.Pop(out, 3), 0);
}

TEST(BytePipe, ManyMegabytesInSmallPushes)
{
    BytePipe pipe;
    std::vector<std::uint8_t> chunk(1000);
    for (std::size_t i = 0; i < chunk.size(); i++)
        chunk[i] = std::uint8_t(i);
    for (int i = 0; i < 20000; i++)
        ASSERT_TRUE(pipe.Push(chunk.data(), std::int64_t(chunk.size())));
    EXPECT_EQ(pipe.Sizeof(), 20'000'000);
    std::vector<std::uint8_t> all(20'000'000);
    EXPECT_EQ(pipe.Pop(all.data(), std::int64_t(all.size())), 20'000'000);
    // The last byte popped must be the last byte of the last push.
    EXPECT_EQ(all[19'999'999], chunk[999]);
    EXPECT_EQ(pipe.Sizeof(), 0);
}

TEST(StringPipe, BuildsOneTextFromPieces)
{
    StringPipe pipe;
    EXPECT_TRUE(pipe.Push("Hello, ", -1));
    EXPECT_TRUE(pipe.Push("world and more", 5));
    EXPECT_TRUE(pipe.Push(std::string_view("!\0?", 3)));  // a view keeps its zero byte
    EXPECT_TRUE(pipe.Push("ab\0cd", 4));                 // a C text stops at its terminator
    EXPECT_FALSE(pipe.Push(static_cast<const char *>(nullptr)));
    auto text = pipe.NewStr();
    ASSERT_TRUE(text);
    // The length counts 7 + 5 + 3 + 2 = 17 bytes; without it the expected string would end at the
    // inner zero.
    EXPECT_EQ(*text, std::string("Hello, world!\0?ab", 17));
    EXPECT_EQ(pipe.NewStr(), text);  // taking the text keeps it
}

TEST(StringPipe, EmptyPipeGivesEmptyText)
{
    StringPipe pipe;
    auto text = pipe.NewStr();
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "");
}

}  // namespace
