// Files written by GdcPng, decoded by libpng (which checks every CRC and the
// zlib stream), and read back by GdcPng.
#include <random>

#include <gtest/gtest.h>
#include <png.h>

#include "filters/GdcPng.h"
#include "filters_png_jpeg/FilterRun.h"
#include "filters_png_jpeg/PngFixtures.h"
#include "filters_png_jpeg/TestFiles.h"

namespace {

// A surface of the given depth holding noise; 8-bit surfaces get a palette
// of paletteSize entries (none for 0) and indices below that size.
void FillSurface(GMemDC &surface, int bits, int paletteSize, int width = 29, int height = 7)
{
    // A failed ASSERT returns from this helper only, and the calling test goes on with whatever
    // the surface then holds.
    ASSERT_TRUE(surface.Create(width, height, bits));
    std::mt19937 random(5);
    for (int y = 0; y < height; ++y) {
        std::uint8_t *row = surface[y];
        // Counts bytes, not pixels: a row 29 pixels wide takes 87 bytes at 24 bits and 58 at 16.
        for (int i = 0; i < width * bits / 8; ++i)
            row[i] = std::uint8_t(random());
        // The remainder keeps each index inside the palette: with 3 entries, a random 200 becomes
        // 2. With 256 entries it changes nothing.
        if (bits == 8 && paletteSize > 0)
            for (int x = 0; x < width; ++x)
                row[x] = std::uint8_t(row[x] % paletteSize);
    }
    if (paletteSize > 0) {
        // The tests call MakePalette again with the same count and compare the result with the
        // file's palette, so its colours must depend on the count alone.
        const std::vector<std::uint8_t> rgb = MakePalette(paletteSize);
        surface.Palette(new GdcPalette(paletteSize, rgb.data()), true);
    }
}

// What libpng's decoding (blue, green, red for colour) must hold for pixel x.
std::vector<std::uint8_t> ExpectedPixel(GMemDC &surface, int x, int y)
{
    const std::uint8_t *p = surface[y];
    switch (surface.GetBits()) {
    case 8:
        return {p[x]};
    case 16: {
        // The low byte comes first. Bytes 0x34, 0x12 make v = 0x1234, which gives blue 0x14 << 3 =
        // 0xA0, green 0x11 << 2 = 0x44 and red 2 << 3 = 0x10.
        const unsigned v = unsigned(p[2 * x]) | unsigned(p[2 * x + 1]) << 8;  // 5-6-5, low bits zero
        return {std::uint8_t((v & 0x1f) << 3), std::uint8_t(((v >> 5) & 0x3f) << 2), std::uint8_t((v >> 11) << 3)};
    }
    case 24:
        return {p[3 * x], p[3 * x + 1], p[3 * x + 2]};
    default:  // alpha dropped
        return {p[4 * x], p[4 * x + 1], p[4 * x + 2]};
    }
}

struct WriteCase
{
    const char *name;
    int bits, paletteSize;
    // The depth is that of one sample in the PNG, not the surface's bits per pixel: a 24-bit
    // surface is expected as depth 8, colour type 2.
    int depth, colourType;  // expected in the file
};

class PngWritesForLibpng : public testing::TestWithParam<WriteCase>
{
};

TEST_P(PngWritesForLibpng, HeaderPaletteAndPixels)
{
    const WriteCase &c = GetParam();
    GMemDC surface;
    FillSurface(surface, c.bits, c.paletteSize);
    GdcPng png;
    const std::vector<std::uint8_t> file = WriteThrough(png, surface);
    ASSERT_FALSE(file.empty());
    const PngReference ref = DecodeWithLibpng(file);
    // Stops here when libpng could not decode the file, since the pixel loop below indexes
    // ref.rows.
    ASSERT_FALSE(ref.rows.empty()) << "libpng: " << ref.error;
    EXPECT_EQ(ref.depth, c.depth);
    EXPECT_EQ(ref.colourType, c.colourType);
    EXPECT_EQ(ref.interlace, 0);
    // A surface without a palette must give a file without one, hence the comparison with an empty
    // vector.
    EXPECT_EQ(ref.palette, c.paletteSize ? MakePalette(c.paletteSize) : std::vector<std::uint8_t>{});
    const int channels = c.colourType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    for (int y = 0; y < surface.Y(); ++y)
        for (int x = 0; x < surface.X(); ++x) {
            const auto &row = ref.rows[std::size_t(y)];
            // Cuts one pixel out of the decoded row: with 3 channels, x = 2 takes bytes 6 to 8;
            // with one channel, byte 2.
            std::vector<std::uint8_t> got(row.begin() + x * channels, row.begin() + (x + 1) * channels);
            ASSERT_EQ(got, ExpectedPixel(surface, x, y)) << x << "," << y;
        }
}

// The palette sizes lie on both sides of each step in depth: 2 entries are stored in 1 bit, 3 and
// 16 in 4 bits, 17 and 256 in 8. Three entries would fit in 2 bits, but 4 are expected.
INSTANTIATE_TEST_SUITE_P(Surfaces, PngWritesForLibpng,
                         testing::Values(WriteCase{"Palette2", 8, 2, 1, 3}, WriteCase{"Palette3", 8, 3, 4, 3},
                                         WriteCase{"Palette16", 8, 16, 4, 3}, WriteCase{"Palette17", 8, 17, 8, 3},
                                         WriteCase{"Palette256", 8, 256, 8, 3}, WriteCase{"Grey", 8, 0, 8, 0},
                                         WriteCase{"Bits16", 16, 0, 8, 2}, WriteCase{"Bits24", 24, 0, 8, 2},
                                         WriteCase{"Bits32", 32, 0, 8, 2}),
                         [](const testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

TEST(PngWrite, PaletteAndIndicesSurviveARoundTrip)
{
    // One size for each palette depth the writer is expected to choose: 1, 4 and 8 bits. 200 also
    // shows that a palette short of 256 entries keeps its size.
    for (int entries : {2, 16, 200}) {
        SCOPED_TRACE(entries);
        GMemDC surface;
        FillSurface(surface, 8, entries);
        GdcPng writer, reader;
        const std::vector<std::uint8_t> file = WriteThrough(writer, surface);
        GMemDC back;
        ASSERT_TRUE(ReadThrough(reader, file, back));
        ASSERT_EQ(back.GetBits(), 8);
        ASSERT_NE(back.Palette(), nullptr);
        // Must hold before the loop below, which indexes both palettes up to this count.
        ASSERT_EQ(back.Palette()->GetSize(), entries);
        for (int i = 0; i < entries; ++i) {
            EXPECT_EQ((*back.Palette())[i]->r, (*surface.Palette())[i]->r);
            EXPECT_EQ((*back.Palette())[i]->b, (*surface.Palette())[i]->b);
        }
        for (int y = 0; y < surface.Y(); ++y)
            ASSERT_EQ(SurfaceRow(back, y), SurfaceRow(surface, y));
    }
}

TEST(PngWrite, ImageDataInChunksOf32768Bytes)
{
    GMemDC surface;
    // 200 rows of 600 bytes are 120000 bytes, and noise hardly compresses, so the stream fills
    // three chunks of 32768 bytes and part of a fourth. With IHDR and IEND that makes the six
    // chunks asked for below.
    FillSurface(surface, 24, 0, 200, 200);  // noise: about 120 KB compressed
    GdcPng png;
    const std::vector<std::uint8_t> file = WriteThrough(png, surface);
    const std::vector<PngChunk> chunks = ListChunks(file);
    ASSERT_GE(chunks.size(), 6u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    // Visits the IDAT chunks except the last, which may be shorter: with six chunks, i runs from 1
    // to 3, leaving 4 for the checks after the loop and 5 for IEND.
    for (std::size_t i = 1; i + 2 < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].type, "IDAT");
        EXPECT_EQ(chunks[i].length, 32768u);
    }
    EXPECT_EQ(chunks[chunks.size() - 2].type, "IDAT");
    EXPECT_LE(chunks[chunks.size() - 2].length, 32768u);
    // The CRC of the empty IEND chunk, as the PNG standard gives it.
    const std::vector<std::uint8_t> tail(file.end() - 4, file.end());
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{0xAE, 0x42, 0x60, 0x82}));
    // An empty chunk takes 12 bytes: 4 each for length, type and CRC. IEND must therefore end
    // exactly where the file does.
    EXPECT_EQ(chunks.back().offset + 12, file.size());
}

TEST(PngWrite, WritingOverALongerFileLeavesNothingBehind)
{
    const std::string path = TempPath("longer.png");
    // Far longer than the PNG of a 29 by 7 surface, so old 0xEE bytes would remain after IEND if
    // the file were not cut to its new length.
    WriteBytes(path, std::vector<std::uint8_t>(200000, 0xEE));
    GMemDC surface;
    FillSurface(surface, 8, 16);
    GdcPng png;
    ASSERT_TRUE(png.Open(path, O_WRITE));
    ASSERT_TRUE(png.WriteSurface(&surface));
    png.Close();
    const std::vector<std::uint8_t> file = ReadBytes(path);
    const std::vector<PngChunk> chunks = ListChunks(file);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.back().type, "IEND");
    EXPECT_EQ(chunks.back().offset + 12, file.size());
    EXPECT_FALSE(DecodeWithLibpng(file).rows.empty());
}

TEST(PngWrite, RefusalsLeaveTheFileAlone)
{
    const std::string path = TempPath("refused.png");
    const std::vector<std::uint8_t> before(100, 0x11);
    WriteBytes(path, before);
    GdcPng png;
    GMemDC surface;
    EXPECT_FALSE(png.WriteSurface(&surface));  // not open
    // Opening for writing must not empty the file by itself: the final comparison covers Open and
    // Close as well as the two refused writes.
    ASSERT_TRUE(png.Open(path, O_WRITE));
    EXPECT_FALSE(png.WriteSurface(nullptr));
    GMemDC fifteen(4, 4, 15);  // 5-5-5 has no PNG form here
    EXPECT_FALSE(png.WriteSurface(&fifteen));
    png.Close();
    EXPECT_EQ(ReadBytes(path), before);
}

} // namespace
