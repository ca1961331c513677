// GdcTga against TGA files written here by the Truevision format (not by
// the filter), against ImageMagick's TGA writer, and on bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "filters/GdcTga.h"
#include "filters_gif/RecordingMeter.h"
#include "filters_tiff_pcx_tga/TestImages.h"

namespace
{

// Describes a file for MakeTga to build. Tests change single fields to get a variant, and patch
// the finished bytes where the header must contradict the data.
struct TgaImage
{
    int width = 0;
    int height = 0;
    int depth = 24;
    bool topOrigin = false;
    Bytes rows;  // top row first, pixels as the file stores them
    int idLength = 0;
    // Entries in the colour map; any count but 0 also sets the header's map flag.
    int mapLength = 0;
    int mapEntryBits = 0;
    std::uint8_t imageType = 2;
};

// Builds an 18-byte header with little-endian sizes, then the image ID, the colour map and the
// pixel rows. rows must hold width * height * (depth / 8) bytes, because the row copies are not
// checked against its size.
Bytes MakeTga(const TgaImage &image)
{
    Bytes file{std::uint8_t(image.idLength), std::uint8_t(image.mapLength ? 1 : 0), image.imageType,
               0, 0, std::uint8_t(image.mapLength), std::uint8_t(image.mapLength >> 8), std::uint8_t(image.mapEntryBits),
               0, 0, 0, 0,
               std::uint8_t(image.width), std::uint8_t(image.width >> 8), std::uint8_t(image.height), std::uint8_t(image.height >> 8),
               std::uint8_t(image.depth), std::uint8_t(image.topOrigin ? 0x20 : 0)};
    file.insert(file.end(), std::size_t(image.idLength), 'i');
    // Entry sizes round up to whole bytes: 256 entries of 24 bits give 768 bytes of filler.
    file.insert(file.end(), std::size_t(image.mapLength) * ((image.mapEntryBits + 7) / 8), 0x77);
    std::size_t rowBytes = std::size_t(image.width) * (image.depth / 8);
    for (int i = 0; i < image.height; ++i)
    {
        // A bottom-origin file stores its last row first: with 11 rows, i = 0 writes row 10.
        int y = image.topOrigin ? i : image.height - 1 - i;
        auto row = image.rows.begin() + std::ptrdiff_t(rowBytes * y);
        file.insert(file.end(), row, row + std::ptrdiff_t(rowBytes));
    }
    return file;
}

// Gives each channel its own offset, so swapped bytes or rows show up in a comparison. At 24 bits
// pixel (0, 0) is 0, 71, 142 and pixel (1, 0) is 11, 82, 153; larger sums wrap at 256.
TgaImage TestImage(int depth, bool topOrigin)
{
    TgaImage image;
    image.width = 23;
    image.height = 11;
    image.depth = depth;
    image.topOrigin = topOrigin;
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            for (int b = 0; b < depth / 8; ++b)
                image.rows.push_back(std::uint8_t(x * 11 + y * 23 + b * 71));
        }
    }
    return image;
}

// What the surface must hold for a file pixel: 24 and 32 bits as stored,
// 16 bits turned from 1-5-5-5 into 5-6-5.
Bytes ExpectedRow(const TgaImage &image, int y)
{
    std::size_t rowBytes = std::size_t(image.width) * (image.depth / 8);
    Bytes row(image.rows.begin() + std::ptrdiff_t(rowBytes * y), image.rows.begin() + std::ptrdiff_t(rowBytes * (y + 1)));
    if (image.depth == 16)
    {
        for (std::size_t i = 0; i < row.size(); i += 2)
        {
            int v = row[i] | row[i + 1] << 8;
            int g = (v >> 5) & 0x1f;
            // Green grows from 5 to 6 bits by repeating its top bit at the bottom, so 0 stays 0
            // and 31 becomes 63. The file bytes 0x00, 0x47 give v = 0x4700: red 17, green 24, blue
            // 0. Green becomes 49 and packed is 0x8E20, stored as 0x20, 0x8E. The top bit of v is
            // dropped.
            int packed = ((v >> 10) & 0x1f) << 11 | ((g << 1) | (g >> 4)) << 5 | (v & 0x1f);
            row[i] = std::uint8_t(packed);
            row[i + 1] = std::uint8_t(packed >> 8);
        }
    }
    return row;
}

struct TgaCase
{
    int depth;
    bool topOrigin;
};

class TgaDepths : public ::testing::TestWithParam<TgaCase>
{
};

// Compares surface row y with image row y for either origin, so a reader that ignored the origin
// bit would fail on one of the two.
TEST_P(TgaDepths, ReadsTheRightWayUp)
{
    TgaImage image = TestImage(GetParam().depth, GetParam().topOrigin);
    GdcTga filter;
    bool ok = false;
    // Depth and origin in the name give each parameter its own scratch file.
    std::string name = "depth" + std::to_string(image.depth) + (image.topOrigin ? "top" : "bottom") + ".tga";
    auto surface = ReadBytes(filter, name, MakeTga(image), ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(surface->GetBits(), image.depth);
    ASSERT_EQ(surface->X(), image.width);
    ASSERT_EQ(surface->Y(), image.height);
    for (int y = 0; y < image.height; ++y)
    {
        Bytes expected = ExpectedRow(image, y);
        ASSERT_EQ(Bytes((*surface)[y], (*surface)[y] + expected.size()), expected) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Tga, TgaDepths,
                         ::testing::Values(TgaCase{16, false}, TgaCase{24, false}, TgaCase{32, false},
                                           TgaCase{16, true}, TgaCase{24, true}, TgaCase{32, true}));

// ImageMagick keeps the rows of a TGA in stored order and the origin only as
// a note, so its decoding shows a bottom-up file upside down: flipped back,
// it must match ours (16-bit within the 5-bit rounding).
RgbImage Flipped(const RgbImage &image)
{
    // The copy keeps the size and is the target, so rows are read from the untouched source while
    // they are written in reverse.
    RgbImage flipped = image;
    std::size_t rowBytes = std::size_t(image.width) * 3;
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.rgb.begin() + std::ptrdiff_t(rowBytes * (image.height - 1 - y)), rowBytes,
                    flipped.rgb.begin() + std::ptrdiff_t(rowBytes * y));
    return flipped;
}

TEST(Tga, ReadsFilesWrittenByImageMagick)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    std::string ppm = ScratchPath("tga_source.ppm");
    ASSERT_TRUE(WritePpm(ppm, TestRgbImage(29, 13)));
    struct Case
    {
        const char *name;
        std::vector<std::string> options;
        int bits;
    };
    // The options stand between the input and output paths on the command line, so they shape the
    // TGA that is written. bits is the surface depth the filter must then give.
    for (const Case &c : {Case{"24", {"-type", "TrueColor"}, 24}, Case{"32", {"-type", "TrueColorAlpha"}, 32},
                          Case{"16", {"-type", "TrueColor", "-depth", "5"}, 16},
                          Case{"24top", {"-type", "TrueColor", "-orient", "top-left"}, 24},
                          Case{"32top", {"-type", "TrueColorAlpha", "-orient", "top-left"}, 32}})
    {
        SCOPED_TRACE(c.name);
        std::string path = ScratchPath(std::string("magick_") + c.name + ".tga");
        std::vector<std::string> arguments{ppm};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(path);
        ASSERT_TRUE(Convert(arguments));
        GdcTga filter;
        bool ok = false;
        auto surface = ReadWith(filter, path, ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(surface->GetBits(), c.bits);
        RgbImage theirs;
        ASSERT_TRUE(DecodeWithImageMagick(path, theirs));
        // Byte 17 is the image descriptor, and a clear 0x20 bit means bottom origin. Testing the
        // file itself avoids assuming which origin an option produced.
        if ((ReadFileBytes(path).at(17) & 0x20) == 0)
            theirs = Flipped(theirs);
        RgbImage ours = SurfaceRgb(*surface);
        // Equal sizes are required before the loop, which indexes both images by the length of
        // ours.
        ASSERT_EQ(ours.rgb.size(), theirs.rgb.size());
        // Channels of 24- and 32-bit files must match exactly; a 16-bit file may differ by up to 4
        // in each.
        int tolerance = c.bits == 16 ? 4 : 0;
        for (std::size_t i = 0; i < ours.rgb.size(); ++i)
            ASSERT_LE(std::abs(ours.rgb[i] - theirs.rgb[i]), tolerance) << "byte " << i;
    }
}

// Puts 5 ID bytes and 768 map bytes before the pixels, so a wrong skip would land on filler or on
// a later pixel. A length of 256 has a zero low byte, which makes the test depend on the high byte
// as well.
TEST(Tga, SkipsImageIdAndColourMap)
{
    TgaImage image = TestImage(24, true);
    image.idLength = 5;
    image.mapLength = 256;
    image.mapEntryBits = 24;
    GdcTga filter;
    bool ok = false;
    auto surface = ReadBytes(filter, "idmap.tga", MakeTga(image), ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Bytes((*surface)[0], (*surface)[0] + 3), Bytes(image.rows.begin(), image.rows.begin() + 3));
}

TEST(Tga, TruncatedFileLeavesTheMissingRowsBlack)
{
    TgaImage image = TestImage(24, true);
    Bytes file = MakeTga(image);
    // Keeps the header, four whole rows of 69 bytes and 10 bytes of the fifth, 304 in all. Row 3
    // is thus the last complete one and row 10 is wholly absent; the partial row 4 is not checked.
    file.resize(18 + 3 * 23 * 4 + 10);
    GdcTga filter;
    bool ok = false;
    auto surface = ReadBytes(filter, "truncated.tga", file, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(Bytes((*surface)[3], (*surface)[3] + 69), ExpectedRow(image, 3));
    EXPECT_EQ(Bytes((*surface)[10], (*surface)[10] + 69), Bytes(69, 0));
}

struct BadTga
{
    const char *name;
    Bytes file;
};

TEST(Tga, RefusesWhatItDoesNotRead)
{
    TgaImage rle = TestImage(24, false);
    rle.imageType = 10;
    TgaImage mapped = TestImage(24, false);
    mapped.imageType = 1;
    TgaImage eightBit = TestImage(8, false);
    TgaImage zeroWidth = TestImage(24, false);
    zeroWidth.width = 0;
    // With width 0 a row has no bytes, so MakeTga copies nothing although the height is still 11.
    zeroWidth.rows.clear();
    TgaImage huge = TestImage(32, false);
    huge.width = huge.height = 65535;
    huge.rows.clear();
    // A height of 0 keeps MakeTga from reading the emptied rows; the real 65535 is patched into
    // header bytes 14 and 15 afterwards.
    huge.height = 0;
    Bytes hugeFile = MakeTga(huge);
    hugeFile[14] = hugeFile[15] = 0xFF;
    Bytes falseHeader = MakeTga(TestImage(24, true));
    // Both width bytes become 0x40, giving 0x4040 = 16448. One such row would need 49344 bytes.
    falseHeader[12] = falseHeader[13] = 0x40;  // 16448 wide, 11 rows in a file of 777 bytes
    for (const BadTga &bad : {BadTga{"empty", {}}, BadTga{"run-length encoded", MakeTga(rle)},
                              BadTga{"colour-mapped", MakeTga(mapped)}, BadTga{"8-bit true colour", MakeTga(eightBit)},
                              BadTga{"zero width", MakeTga(zeroWidth)}, BadTga{"65535 square", hugeFile},
                              BadTga{"16448 wide in 777 bytes", falseHeader}})
    {
        SCOPED_TRACE(bad.name);
        GdcTga filter;
        // Starts as true, so the expected false has to come from the read itself.
        bool ok = true;
        ReadBytes(filter, "bad.tga", bad.file, ok);
        EXPECT_FALSE(ok);
    }
}

// The image has 11 rows, numbered 0 to 10, so the range ends at 10 and the reports fall on rows 0
// and 10.
TEST(Tga, ReportsEveryTenthScanline)
{
    std::string path = ScratchPath("meter.tga");
    WriteFile(path, MakeTga(TestImage(24, false)));
    RecordingMeter meter;
    GdcTga filter;
    // Set before the read, which does the reporting; the meter is declared ahead of the filter and
    // so outlives it.
    filter.Meter = &meter;
    bool ok = false;
    ReadWith(filter, path, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(meter.units, "Scanlines");
    EXPECT_EQ(meter.low, 0);
    EXPECT_EQ(meter.high, 10);
    EXPECT_EQ(meter.values, (std::vector<int>{0, 10}));
}

TEST(Tga, ReadsOnlyAndLeavesFilesAlone)
{
    std::string path = ScratchPath("untouched.tga");
    Bytes content = MakeTga(TestImage(24, false));
    WriteFile(path, content);
    GdcTgaFactory factory;
    EXPECT_TRUE(factory.CheckFileName("X.TGA"));
    EXPECT_FALSE(factory.CheckFileName("x.tg"));
    std::unique_ptr<GFilter> filter(factory.NewFilter());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetCapabilities(), 1);
    // Opened for writing as well, so the refusal below cannot be put down to a read-only file.
    ASSERT_TRUE(filter->Open(path, O_READWRITE));
    GMemDC surface(4, 4, 24);
    EXPECT_FALSE(filter->WriteSurface(&surface));
    EXPECT_FALSE(filter->ReadSurface(nullptr));
    // Destroys the filter before the comparison, so that whatever it does to the file on its way
    // out is covered too.
    filter.reset();
    EXPECT_EQ(ReadFileBytes(path), content);
    std::string type;
    EXPECT_TRUE(GdcTga().Props.Get("Type", type));
    EXPECT_EQ(type, "Targa");
}

}  // namespace
