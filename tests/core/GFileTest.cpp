/*
 * Checks a buffered file class by comparing what it reports with the bytes that end up on disk.
 * Reads, writes, seeks and size changes share one position and one buffer, so many tests mix them
 * and then close the file before looking at its contents, because written data may still be
 * waiting in memory. The random test does this at length against a vector that stands for the
 * file. Others cover byte order, end of file, refused calls and a full disk.
 */
#include "zul/core/GFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/TempDir.h"

namespace
{

// One byte order and the file it must produce: with swap 0 the value 0x3456 is stored as 56 34,
// with swap 1 as 34 56.
struct EndianCase
{
    int swap;
    std::string expected;  // bytes of u8 0x12, u16 0x3456, u32 0x789ABCDE, i16 -2, i32 -3
};

class GFileEndian : public testing::TestWithParam<EndianCase>
{
};

TEST_P(GFileEndian, WritesAndReadsInTheChosenByteOrder)
{
    TempDir dir;
    std::string path = dir / "values";
    {
        // This inner scope destroys the file before its contents are checked, so the destructor
        // has to write out the buffer.
        GFile file;
        ASSERT_TRUE(file.Open(path, O_WRITE));
        file.SwapBytes = std::uint8_t(GetParam().swap);
        file << std::uint8_t(0x12) << std::uint16_t(0x3456) << std::uint32_t(0x789ABCDE)
             << std::int16_t(-2) << std::int32_t(-3);
    }
    EXPECT_EQ(TempDir::Contents(path), GetParam().expected);

    GFile file;
    ASSERT_TRUE(file.Open(path, O_READ));
    file.SwapBytes = std::uint8_t(GetParam().swap);
    std::uint8_t a;
    std::uint16_t b;
    std::uint32_t c;
    std::int16_t d;
    std::int32_t e;
    file >> a >> b >> c >> d >> e;
    EXPECT_EQ(a, 0x12);
    EXPECT_EQ(b, 0x3456);
    EXPECT_EQ(c, 0x789ABCDEu);
    EXPECT_EQ(d, -2);
    EXPECT_EQ(e, -3);
    // The values take 1 + 2 + 4 + 2 + 4 = 13 bytes. Eof is true as soon as the last one is read,
    // without a failed read first.
    EXPECT_TRUE(file.Eof());
}

INSTANTIATE_TEST_SUITE_P(
    ByteOrders, GFileEndian,
    testing::Values(EndianCase{0, std::string("\x12\x56\x34\xDE\xBC\x9A\x78\xFE\xFF\xFD\xFF\xFF\xFF", 13)},
                    EndianCase{1, std::string("\x12\x34\x56\x78\x9A\xBC\xDE\xFF\xFE\xFF\xFF\xFF\xFD", 13)}));

TEST(GFile, ShortReadDeliversWhatIsThereAndSetsEof)
{
    TempDir dir;
    std::string path = dir.Write("five", "abcde");
    GFile file;
    ASSERT_TRUE(file.Open(path, O_READ));
    EXPECT_FALSE(file.Eof());
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 10), 5);
    EXPECT_EQ(std::string(buffer), "abcde");
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.Read(buffer, 10), 0);
}

TEST(GFile, StreamOperatorPastTheEndYieldsZero)
{
    TempDir dir;
    std::string path = dir.Write("three", "\x01\x02\x03");
    GFile file;
    ASSERT_TRUE(file.Open(path, O_READ));
    // The start values differ from the expected results, so a variable left untouched would fail
    // the test. The first value takes 01 02, the second finds only 03 of its four bytes and
    // becomes 0, and that byte is used up, so the third is 0 too.
    std::uint16_t first = 0;
    std::uint32_t second = 0xFFFFFFFF;
    std::uint8_t third = 0xFF;
    file >> first >> second >> third;
    EXPECT_EQ(first, 0x0201);
    EXPECT_EQ(second, 0u);  // only one byte was left
    EXPECT_EQ(third, 0);
    EXPECT_TRUE(file.Eof());
}

TEST(GFile, SetSizeGrowsWithZerosAndCutsKeepingPosition)
{
    TempDir dir;
    std::string path = dir.Write("sized", "hello");
    GFile file;
    ASSERT_TRUE(file.Open(path, O_READ | O_WRITE));
    // Writing LL at 2 turns hello into heLLo and leaves the position at 4. SetSize must neither
    // lose those pending bytes nor move the position.
    ASSERT_EQ(file.Seek(2), 2);
    EXPECT_EQ(file.Write("LL", 2), 2);  // pending in the buffer when the size changes
    ASSERT_TRUE(file.SetSize(8));
    EXPECT_EQ(file.GetSize(), 8);
    EXPECT_EQ(file.GetPosition(), 4);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(TempDir::Contents(path), std::string("heLLo\0\0\0", 8));

    ASSERT_TRUE(file.Open(path, O_READ | O_WRITE));
    ASSERT_EQ(file.Seek(6), 6);
    ASSERT_TRUE(file.SetSize(3));
    EXPECT_EQ(file.GetSize(), 3);
    // The position may lie beyond the new end: it stays at 6 in a file of 3 bytes, and Eof is true
    // there.
    EXPECT_EQ(file.GetPosition(), 6);
    EXPECT_TRUE(file.Eof());
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(TempDir::Contents(path), "heL");
}

TEST(GFile, WriteOnlyOpenCreatesButNeverCuts)
{
    TempDir dir;
    std::string existing = dir.Write("existing", "keep this");
    GFile file;
    ASSERT_TRUE(file.Open(existing, O_WRITE));
    // Opening for writing keeps the old 9 bytes, so the one-byte write below changes just the
    // first letter.
    EXPECT_EQ(file.GetSize(), 9);
    EXPECT_EQ(file.Write("K", 1), 1);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(TempDir::Contents(existing), "Keep this");

    ASSERT_TRUE(file.Open(dir / "new", O_WRITE));
    EXPECT_EQ(file.GetSize(), 0);
    ASSERT_TRUE(file.Close());
    EXPECT_TRUE(std::filesystem::exists(dir / "new"));
}

TEST(GFile, RefusesWhatItCannotDo)
{
    TempDir dir;
    std::string path = dir.Write("file", "data");
    GFile file;
    EXPECT_FALSE(file.Open());
    EXPECT_FALSE(file.Open(dir / "missing", O_READ));
    EXPECT_FALSE(file.Open(dir.Path(), O_READ));
    // A mode with neither reading nor writing is refused.
    EXPECT_FALSE(file.Open(path, 0));
    char c;
    EXPECT_EQ(file.Read(&c, 1), 0);

    ASSERT_TRUE(file.Open(path, O_READ));
    EXPECT_EQ(file.Write("x", 1), 0);
    EXPECT_FALSE(file.SetSize(0));
    // A refused seek gives -1, both for a negative target and for an unknown origin.
    EXPECT_EQ(file.Seek(-1), -1);
    EXPECT_EQ(file.Seek(1, 7), -1);
    // Origin 2 counts from the end: 4 - 2 = 2.
    EXPECT_EQ(file.Seek(-2, 2), 2);

    // The file is still open for reading here; opening it again replaces that mode.
    ASSERT_TRUE(file.Open(path, O_WRITE));
    EXPECT_EQ(file.Read(&c, 1), 0);
}

// /dev/full takes no data: every write to it fails as on a full disk.
TEST(GFile, FullDiskIsReportedNotSwallowed)
{
    GFile file;
    ASSERT_TRUE(file.Open("/dev/full", O_WRITE));
    // A small write reports success before the disk has seen it, so callers must check Close to
    // learn of the failure.
    EXPECT_EQ(file.Write("small", 5), 5);  // still in the buffer
    EXPECT_FALSE(file.Close());

    ASSERT_TRUE(file.Open("/dev/full", O_WRITE));
    std::vector<char> large(1 << 20, 'x');
    EXPECT_EQ(file.Write(large.data(), std::int64_t(large.size())), 0);
    // The failure sticks: after the large write has failed, even a small one is refused, and Close
    // reports it again.
    EXPECT_EQ(file.Write("more", 4), 0);
    EXPECT_FALSE(file.Close());
}

TEST(GFile, ReadStrSplitsLinesOfEitherEnding)
{
    TempDir dir;
    std::string path = dir.Write("lines", "one\r\ntwo\n\nlast");
    GFile file;
    ASSERT_TRUE(file.Open(path, O_READ));
    std::vector<std::string> lines;
    std::string line;
    // An empty line returns true with an empty text, so the end is known by the return value
    // alone. The last line counts even without a line ending.
    while (file.ReadStr(line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "last"}));
}

TEST(GFile, PrintFormatsWithoutLimit)
{
    TempDir dir;
    std::string path = dir / "printed";
    std::string longText(1000, 'x');
    GFile file;
    ASSERT_TRUE(file.Open(path, O_WRITE));
    // The result is the number of characters written: 3 for "42-" and 1000 for the text.
    EXPECT_EQ(file.Print("%d-%s", 42, longText.c_str()), 1003);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(TempDir::Contents(path), "42-" + longText);
}

// Random reads, writes, seeks and size changes across buffer boundaries must
// match a plain in-memory model, and the file on disk must match it at the end.
TEST(GFile, MatchesAModelUnderRandomOperations)
{
    TempDir dir;
    std::string path = dir / "model";
    std::vector<char> model;
    std::int64_t position = 0;
    std::mt19937 random(12345);
    // Gives 0 to n - 1, so n must be above zero; the callers below add a constant because the
    // model may be empty.
    auto below = [&](std::int64_t n) { return std::int64_t(random() % std::uint64_t(n)); };

    GFile file;
    ASSERT_TRUE(file.Open(path, O_READ | O_WRITE));
    for (int step = 0; step < 3000; step++)
    {
        // One step in four may span up to 200000 bytes, and the others stay within 300, which
        // mixes large transfers with many small ones.
        std::int64_t span = below(4) == 0 ? below(200000) + 1 : below(300) + 1;
        switch (below(5))
        {
        case 0:
        {
            std::vector<char> data(static_cast<size_t>(span));
            for (auto &c : data)
                c = char(random());
            ASSERT_EQ(file.Write(data.data(), span), span);
            // Writing beyond the end leaves a gap of zeros, which resize imitates: with 10 bytes,
            // position 15 and span 5, the size becomes 20 and bytes 10 to 14 are zero.
            if (std::int64_t(model.size()) < position + span)
                model.resize(size_t(position + span));
            std::copy(data.begin(), data.end(), model.begin() + position);
            position += span;
            break;
        }
        case 1:
        {
            std::vector<char> data(static_cast<size_t>(span));
            // The position may be past the end, which makes the difference negative: 10 bytes at
            // position 15 gives -5, raised to 0.
            std::int64_t expected =
                std::max<std::int64_t>(0, std::min<std::int64_t>(span, std::int64_t(model.size()) - position));
            ASSERT_EQ(file.Read(data.data(), span), expected) << "step " << step;
            ASSERT_TRUE(std::equal(data.begin(), data.begin() + expected, model.begin() + position))
                << "step " << step;
            position += expected;
            break;
        }
        case 2:
            // Up to 999 bytes past the end are allowed, so later writes create gaps and later
            // reads find nothing.
            position = below(std::int64_t(model.size()) + 1000);
            ASSERT_EQ(file.Seek(position), position);
            break;
        case 3:
            if (below(10) == 0)
            {
                std::int64_t size = below(std::int64_t(model.size()) + 100000);
                ASSERT_TRUE(file.SetSize(size));
                // The model's position is left alone, because SetSize keeps the file's position
                // even when the file shrinks below it.
                model.resize(size_t(size));
            }
            break;
        default:
            ASSERT_EQ(file.GetSize(), std::int64_t(model.size())) << "step " << step;
            ASSERT_EQ(file.GetPosition(), position);
            ASSERT_EQ(file.Eof(), position >= std::int64_t(model.size()));
        }
    }
    // Pending writes reach the disk here at the latest, so the comparison has to come after it.
    ASSERT_TRUE(file.Close());
    EXPECT_TRUE(TempDir::Contents(path) == std::string(model.begin(), model.end()));
}

TEST(GFile, ByteByByteReadOfALargeFile)
{
    TempDir dir;
    std::string bytes;
    for (int i = 0; i < 300000; i++)
        bytes += char(i * 7);
    std::string path = dir.Write("large", bytes);
    GFile file;
    ASSERT_TRUE(file.Open(path, O_READ));
    std::string back;
    std::uint8_t c;
    // Eof must turn true right after the last byte. If it came one read later, the loop would
    // append an extra zero byte.
    while (!file.Eof())
    {
        file >> c;
        back += char(c);
    }
    EXPECT_TRUE(back == bytes);
}

}  // namespace
