// IFD entries read from files in both byte orders: type sizes, single
// values by type, arrays inline and out of line, and counts the file cannot hold.
#include <gtest/gtest.h>

#include "filters/IFD.h"
#include "filters_tiff_pcx_tga/TestImages.h"
#include "zul/core/GFile.h"

namespace
{

// One 12-byte entry at offset 0 of a file, followed by extra bytes.
struct EntryCase
{
    const char *name;
    bool bigEndian;
    Bytes bytes;
    std::int64_t value;                // GetValue
    std::vector<std::int64_t> array;   // GetArrayValue(0...)
};

IFD ReadEntry(const Bytes &bytes, bool bigEndian, std::int64_t budget = 1 << 20)
{
    std::string path = ScratchPath("ifd.bin");
    WriteFile(path, bytes);
    GFile file;
    EXPECT_TRUE(file.Open(path, O_READ));
    file.SwapBytes = bigEndian ? 1 : 0;
    IFD entry;
    EXPECT_TRUE(entry.Read(file, budget));
    EXPECT_EQ(file.GetPosition(), 12);
    return entry;
}

TEST(Ifd, ValuesByTypeAndByteOrder)
{
    for (const EntryCase &c : {
             EntryCase{"BYTE", false, {1, 1, 1, 0, 1, 0, 0, 0, 200, 0, 0, 0}, 200, {200}},
             EntryCase{"SBYTE", false, {1, 1, 6, 0, 1, 0, 0, 0, 200, 0, 0, 0}, -56, {-56}},
             EntryCase{"SHORT little-endian", false, {0, 1, 3, 0, 1, 0, 0, 0, 0x34, 0x12, 0, 0}, 0x1234, {0x1234}},
             // Big-endian SHORT values sit in the first two bytes of the value word.
             EntryCase{"SHORT big-endian", true, {1, 0, 0, 3, 0, 0, 0, 1, 0x12, 0x34, 0, 0}, 0x1234, {0x1234}},
             EntryCase{"two SHORTs inline, big-endian", true, {1, 0, 0, 3, 0, 0, 0, 2, 0, 5, 0, 7}, 0, {5, 7}},
             EntryCase{"SSHORT", false, {0, 1, 8, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0, 0}, -2, {-2}},
             EntryCase{"LONG big-endian", true, {1, 0, 0, 4, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF, {0xFFFFFFFF}},
             EntryCase{"SLONG", false, {0, 1, 9, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, -1, {-1}},
             EntryCase{"ASCII number", false, {0, 1, 2, 0, 1, 0, 0, 0, '7', '9', 0, 0}, 7, {'7'}},
             EntryCase{"RATIONAL reads as 0", false, {0, 1, 5, 0, 1, 0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}, 0, {0}},
             EntryCase{"unknown type", false, {0, 1, 99, 0, 1, 0, 0, 0, 1, 0, 0, 0}, 0, {0}},
             // Three SHORTs out of line at offset 12, in the file's byte order.
             EntryCase{"SHORTs out of line, big-endian", true,
                       {1, 2, 0, 3, 0, 0, 0, 3, 0, 0, 0, 12, 0, 8, 1, 0, 0xFF, 0xFE}, 0, {8, 256, 0xFFFE}},
             EntryCase{"LONGs out of line, little-endian", false,
                       {2, 1, 4, 0, 2, 0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}, 0, {1, 0x10000}},
         })
    {
        SCOPED_TRACE(c.name);
        IFD entry = ReadEntry(c.bytes, c.bigEndian);
        EXPECT_EQ(entry.GetValue(), c.value);
        for (std::size_t i = 0; i < c.array.size(); ++i)
            EXPECT_EQ(entry.GetArrayValue(std::int64_t(i)), c.array[i]) << i;
        EXPECT_EQ(entry.GetArrayValue(std::int64_t(c.array.size()) + 5), 0);
        EXPECT_EQ(entry.GetArrayValue(-1), 0);
    }
}

TEST(Ifd, TypeSizes)
{
    const int sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 0};
    for (int type = 0; type < 14; ++type)
    {
        IFD entry;
        entry.FieldType = std::uint16_t(type);
        EXPECT_EQ(entry.TypeSize(), sizes[type]) << type;
    }
}

// Values the file cannot hold, or that exceed what is left of the budget,
// are not read: they give 0 and nothing is allocated for them.
TEST(Ifd, CountsTheFileCannotHold)
{
    Bytes huge{0, 1, 4, 0, 0xFF, 0xFF, 0xFF, 0x3F, 12, 0, 0, 0, 1, 0, 0, 0};
    IFD entry = ReadEntry(huge, false);
    EXPECT_TRUE(entry.Data.empty());
    EXPECT_EQ(entry.DataSize(), 0);
    EXPECT_EQ(entry.GetArrayValue(0), 0);

    Bytes pastEnd{0, 1, 3, 0, 4, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0xFF};
    EXPECT_TRUE(ReadEntry(pastEnd, false).Data.empty());

    Bytes fits{0, 1, 4, 0, 2, 0, 0, 0, 12, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_TRUE(ReadEntry(fits, false, 7).Data.empty());
    EXPECT_EQ(ReadEntry(fits, false, 8).GetArrayValue(1), 2);
}

TEST(Ifd, EntryCutShortIsNotRead)
{
    std::string path = ScratchPath("ifd_short.bin");
    WriteFile(path, Bytes{0, 1, 3, 0, 1, 0});
    GFile file;
    ASSERT_TRUE(file.Open(path, O_READ));
    IFD entry;
    std::int64_t budget = 100;
    EXPECT_FALSE(entry.Read(file, budget));
}

}  // namespace
