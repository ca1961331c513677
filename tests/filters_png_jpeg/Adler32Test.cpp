#include "filters/Adler32.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include <zlib.h>

namespace
{

// Against zlib's own, on lengths around the steps and reductions of the fast
// loop, from checks already under way, in pieces, and on bytes of 0xFF, which
// make the sums grow fastest.
TEST(Adler32, MatchesZlibOnAnyLengthAndContent)
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> noise(3 * 5552 + 100), full(noise.size(), 0xFF);
    for (auto &byte : noise)
        byte = std::uint8_t(random());
    for (const auto *bytes : {&noise, &full})
        for (std::size_t size : {0, 1, 15, 31, 32, 33, 64, 5535, 5536, 5552, 5553, 11104, 11200, 3 * 5552 + 100})
            for (std::uint32_t start : {1u, 0xFFF0FFF0u, 0x12345678u % 65521u})
            {
                SCOPED_TRACE(testing::Message() << "size " << size << " start " << start);
                EXPECT_EQ(Adler32(start, bytes->data(), size), adler32(start, bytes->data(), uInt(size)));
            }
}

TEST(Adler32, PiecesGiveTheChecksumOfTheWhole)
{
    std::mt19937 random(11);
    std::vector<std::uint8_t> bytes(200000);
    for (auto &byte : bytes)
        byte = std::uint8_t(random());
    std::uint32_t check = 1;
    for (std::size_t at = 0; at < bytes.size();)
    {
        const std::size_t piece = std::min<std::size_t>(random() % 9000, bytes.size() - at);
        check = Adler32(check, bytes.data() + at, piece);
        at += piece;
    }
    EXPECT_EQ(check, adler32(1, bytes.data(), uInt(bytes.size())));
}

}  // namespace
