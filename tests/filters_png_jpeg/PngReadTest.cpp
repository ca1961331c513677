// GdcPng against libpng on files libpng wrote, and on hand-made files for
// what libpng's writer never produces.
#include <algorithm>
#include <random>
#include <set>

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include "filters/GdcPng.h"
#include "filters/PngUnfilter.h"
#include "filters_png_jpeg/FilterRun.h"
#include "filters_png_jpeg/PngFixtures.h"

namespace {

int ExpectedBits(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB:
        return 24;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 32;
    default:
        return 8;
    }
}

// Our decoding of file must equal libpng's decoding of reference.
void ExpectDecodesAs(const std::vector<std::uint8_t> &file, const std::vector<std::uint8_t> &reference)
{
    const PngReference ref = DecodeWithLibpng(reference);
    ASSERT_FALSE(ref.rows.empty()) << "libpng: " << ref.error;
    GdcPng png;
    GMemDC surface;
    ASSERT_TRUE(ReadThrough(png, file, surface));
    ASSERT_EQ(surface.X(), ref.width);
    ASSERT_EQ(surface.Y(), ref.height);
    ASSERT_EQ(surface.GetBits(), ExpectedBits(ref.colourType));
    for (int y = 0; y < ref.height; ++y)
        ASSERT_EQ(SurfaceRow(surface, y), ref.rows[std::size_t(y)]) << "row " << y;
    if (ref.colourType == PNG_COLOR_TYPE_PALETTE) {
        ASSERT_NE(surface.Palette(), nullptr);
        std::vector<std::uint8_t> palette;
        for (int i = 0; i < surface.Palette()->GetSize(); ++i) {
            const GdcRGB *entry = (*surface.Palette())[i];
            palette.insert(palette.end(), {entry->r, entry->g, entry->b});
        }
        EXPECT_EQ(palette, ref.palette);
    } else if (!(ref.colourType & PNG_COLOR_MASK_COLOR)) {
        EXPECT_EQ(surface.Palette(), nullptr);  // grey levels, no palette
    }
}

void ExpectSameAsLibpng(const std::vector<std::uint8_t> &file)
{
    ExpectDecodesAs(file, file);
}

struct LibpngCase
{
    std::string name;
    PngImageSpec spec;
};

std::vector<LibpngCase> LibpngCases()
{
    struct Format
    {
        const char *name;
        int colourType, depth, paletteSize;
    };
    const Format formats[] = {
        {"Grey1", 0, 1, 0},      {"Grey2", 0, 2, 0},      {"Grey4", 0, 4, 0},        {"Grey8", 0, 8, 0},
        {"Grey16", 0, 16, 0},    {"Rgb8", 2, 8, 0},       {"Rgb16", 2, 16, 0},       {"Palette1of2", 3, 1, 2},
        {"Palette2of4", 3, 2, 4}, {"Palette4of16", 3, 4, 16}, {"Palette8of16", 3, 8, 16}, {"Palette8of256", 3, 8, 256},
        {"GreyAlpha8", 4, 8, 0}, {"GreyAlpha16", 4, 16, 0}, {"Rgba8", 6, 8, 0},        {"Rgba16", 6, 16, 0},
    };
    std::vector<LibpngCase> cases;
    for (const Format &f : formats) {
        for (bool interlace : {false, true}) {
            PngImageSpec spec;
            spec.colourType = f.colourType;
            spec.depth = f.depth;
            spec.paletteSize = f.paletteSize;
            spec.interlace = interlace;
            cases.push_back({std::string(f.name) + (interlace ? "Adam7" : ""), spec});
        }
    }
    // Each filter forced on its own, for byte-wide and sub-byte pixels. 8-bit
    // colour, unfiltered straight into the surface in its own order, also
    // interlaced (only its last pass is) and in rows of one and two pixels,
    // where no whole word lies before the last pixel.
    const char *filterNames[] = {"None", "Sub", "Up", "Average", "Paeth"};
    const int filterMasks[] = {PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH};
    struct Layout
    {
        const char *name;
        bool interlace;
        int width;
    };
    for (int i = 0; i < 5; ++i) {
        for (const Format &f : {Format{"Rgb8", 2, 8, 0}, Format{"Grey2", 0, 2, 0}, Format{"Rgba16", 6, 16, 0},
                                Format{"Rgba8", 6, 8, 0}}) {
            const bool fused = f.depth == 8;
            for (const Layout &layout : {Layout{"", false, 37}, Layout{"Adam7", true, 37}, Layout{"Width1", false, 1},
                                         Layout{"Width2", false, 2}}) {
                if (!fused && layout.name[0])
                    continue;
                PngImageSpec spec;
                spec.colourType = f.colourType;
                spec.depth = f.depth;
                spec.filters = filterMasks[i];
                spec.interlace = layout.interlace;
                spec.width = layout.width;
                cases.push_back({std::string(f.name) + "Filter" + filterNames[i] + layout.name, spec});
            }
        }
    }
    // Interlaced images so small that some passes are empty.
    for (auto [w, h] : {std::pair{1, 1}, {2, 1}, {3, 2}, {5, 9}, {9, 5}}) {
        PngImageSpec spec;
        spec.width = w;
        spec.height = h;
        spec.interlace = true;
        cases.push_back({"Rgb8Adam7Size" + std::to_string(w) + "x" + std::to_string(h), spec});
        spec.colourType = 0;
        spec.depth = 1;
        cases.push_back({"Grey1Adam7Size" + std::to_string(w) + "x" + std::to_string(h), spec});
    }
    return cases;
}

class PngReadsLikeLibpng : public testing::TestWithParam<LibpngCase>
{
};

TEST_P(PngReadsLikeLibpng, PixelExact)
{
    const PngImageSpec &spec = GetParam().spec;
    const std::vector<std::uint8_t> file =
        WriteWithLibpng(spec, MakeSamples(spec), spec.paletteSize ? MakePalette(spec.paletteSize) : std::vector<std::uint8_t>{});
    ASSERT_FALSE(file.empty());
    ExpectSameAsLibpng(file);
}

INSTANTIATE_TEST_SUITE_P(Formats, PngReadsLikeLibpng, testing::ValuesIn(LibpngCases()),
                         [](const testing::TestParamInfo<LibpngCase> &info) { return info.param.name; });

std::vector<std::uint8_t> SmallRgbFile(int idatSize = 256)
{
    PngImageSpec spec;
    spec.idatSize = idatSize;
    return WriteWithLibpng(spec, MakeSamples(spec));
}

// RGB rows of which each suits one filter best: noise (None), a ramp over
// noise (Sub), a copy of the row above (Up), and rows built as the Average
// and Paeth predictions of their neighbours.
std::vector<std::uint8_t> RowsForEveryFilter(int width, int height)
{
    std::mt19937 random(11);
    const int bytes = 3 * width;
    std::vector<std::uint8_t> rows(std::size_t(bytes) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        std::uint8_t *row = rows.data() + std::ptrdiff_t(y) * bytes;
        const std::uint8_t *above = y ? row - bytes : nullptr;
        for (int i = 0; i < bytes; ++i) {
            const int left = i >= 3 ? row[i - 3] : 0, up = above ? above[i] : 0;
            const int upperLeft = above && i >= 3 ? above[i - 3] : 0;
            switch (y % 5) {
            case 0: row[i] = std::uint8_t(random()); break;
            case 1: row[i] = std::uint8_t(i * 3); break;
            case 2: row[i] = std::uint8_t(up); break;
            case 3: row[i] = i < 3 ? std::uint8_t(random()) : std::uint8_t((left + up) / 2); break;
            default: row[i] = i < 3 ? std::uint8_t(random()) : Paeth(left, up, upperLeft); break;
            }
        }
    }
    return rows;
}

TEST(PngRead, AdaptiveEncoderUsingEveryFilter)
{
    PngImageSpec spec;
    spec.height = 60;
    const std::vector<std::uint8_t> file = WriteWithLibpng(spec, RowsForEveryFilter(spec.width, spec.height));
    // Check that libpng's adaptive choice did use all five filters.
    std::vector<std::uint8_t> stream;
    for (const PngChunk &chunk : ListChunks(file))
        if (chunk.type == "IDAT")
            stream.insert(stream.end(), file.begin() + std::ptrdiff_t(chunk.offset + 8),
                          file.begin() + std::ptrdiff_t(chunk.offset + 8 + chunk.length));
    const std::size_t stored = std::size_t(1 + 3 * spec.width);
    std::vector<std::uint8_t> raw(stored * std::size_t(spec.height));
    uLongf size = uLongf(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &size, stream.data(), uLong(stream.size())), Z_OK);
    std::set<int> used;
    for (int y = 0; y < spec.height; ++y)
        used.insert(raw[std::size_t(y) * stored]);
    EXPECT_EQ(used, (std::set<int>{0, 1, 2, 3, 4}));
    ExpectSameAsLibpng(file);
}

TEST(PngRead, TextChunksBetweenIdatsAreSkipped)
{
    std::vector<std::uint8_t> file = SmallRgbFile();
    std::vector<PngChunk> chunks = ListChunks(file);
    auto second = std::find_if(chunks.begin(), chunks.end(), [](const PngChunk &c) { return c.type == "IDAT"; }) + 1;
    ASSERT_EQ(second->type, "IDAT");
    std::vector<std::uint8_t> extra;
    static const char text[] = "Comment\0written between two IDAT chunks";
    AppendChunk(extra, "tEXt", std::vector<std::uint8_t>(text, text + sizeof text - 1));
    AppendChunk(extra, "zzZz", std::vector<std::uint8_t>(100, 7));  // unknown, ancillary
    const std::vector<std::uint8_t> original = file;
    file.insert(file.begin() + std::ptrdiff_t(second->offset), extra.begin(), extra.end());
    // libpng itself stops at a chunk between IDATs, so it decodes the original.
    ExpectDecodesAs(file, original);
}

// A stray IDAT after the end of the compressed stream leaves the image whole:
// shown as libpng shows it.
TEST(PngRead, StrayIdatAfterTheStreamEnd)
{
    std::vector<std::uint8_t> file = SmallRgbFile();
    std::vector<PngChunk> chunks = ListChunks(file);
    ASSERT_EQ(chunks.back().type, "IEND");
    std::vector<std::uint8_t> stray;
    AppendChunk(stray, "IDAT", std::vector<std::uint8_t>{0x78, 0x9c, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    file.insert(file.begin() + std::ptrdiff_t(chunks.back().offset), stray.begin(), stray.end());
    ExpectDecodesAs(file, file);
}

TEST(PngRead, DamagedCrcIsReadAnyway)
{
    const std::vector<std::uint8_t> good = SmallRgbFile();
    std::vector<std::uint8_t> bad = good;
    for (const PngChunk &chunk : ListChunks(bad))
        bad[chunk.offset + 8 + chunk.length] ^= 0x55;  // every chunk's CRC
    GdcPng goodPng, badPng;
    GMemDC expected, surface;
    ASSERT_TRUE(ReadThrough(goodPng, good, expected, "good.png"));
    ASSERT_TRUE(ReadThrough(badPng, bad, surface, "bad.png"));
    for (int y = 0; y < expected.Y(); ++y)
        ASSERT_EQ(SurfaceRow(surface, y), SurfaceRow(expected, y));
}

// Raw rows with the given filter type bytes, for RGB 8 at width 5.
std::vector<std::uint8_t> FilteredRows(const std::vector<int> &filters, int width = 5, int pixelBytes = 3)
{
    std::mt19937 random(7);
    std::vector<std::uint8_t> raw;
    for (int type : filters) {
        raw.push_back(std::uint8_t(type));
        for (int i = 0; i < width * pixelBytes; ++i)
            raw.push_back(std::uint8_t(random()));
    }
    return raw;
}

TEST(PngRead, FirstRowFiltersSeeARowOfZeros)
{
    for (int type : {2, 3, 4}) {
        SCOPED_TRACE(type);
        const std::vector<std::uint8_t> file =
            BuildPng(IhdrData(5, 3, 8, 2), Zlib(FilteredRows({type, 4, 3})));
        ExpectSameAsLibpng(file);
    }
}

TEST(PngRead, OneBitPaletteOfWidthTenIgnoresPaddingBits)
{
    // Rows of 2 bytes; the last 6 bits of each are set and must not leak.
    const std::vector<std::uint8_t> raw = {0, 0b10110011, 0b01111111, 0, 0b01001100, 0b10111111};
    const std::vector<std::uint8_t> file = BuildPng(IhdrData(10, 2, 1, 3), Zlib(raw), {0, 0, 0, 255, 255, 255});
    GdcPng png;
    GMemDC surface;
    ASSERT_TRUE(ReadThrough(png, file, surface));
    EXPECT_EQ(SurfaceRow(surface, 0), (std::vector<std::uint8_t>{1, 0, 1, 1, 0, 0, 1, 1, 0, 1}));
    EXPECT_EQ(SurfaceRow(surface, 1), (std::vector<std::uint8_t>{0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
    ExpectSameAsLibpng(file);
}

TEST(PngRead, StreamSplitIntoOneByteChunks)
{
    // Rows, passes and the zlib header all straddle chunk boundaries.
    PngImageSpec spec;
    spec.width = 13;
    spec.height = 11;
    spec.interlace = true;
    const std::vector<std::uint8_t> file = WriteWithLibpng(spec, MakeSamples(spec));
    std::vector<std::uint8_t> ihdr, stream;
    for (const PngChunk &chunk : ListChunks(file)) {
        auto data = file.begin() + std::ptrdiff_t(chunk.offset + 8);
        if (chunk.type == "IHDR")
            ihdr.assign(data, data + chunk.length);
        else if (chunk.type == "IDAT")
            stream.insert(stream.end(), data, data + chunk.length);
    }
    ExpectSameAsLibpng(BuildPng(ihdr, stream, {}, 1));
}

TEST(PngRead, RowsLongerThanTheInflateBuffer)
{
    // 90001 bytes a row: rows straddle the decoder's 64 KB output pieces.
    std::vector<int> filters = {1, 2, 4, 3};
    ExpectSameAsLibpng(BuildPng(IhdrData(30000, 4, 8, 2), Zlib(FilteredRows(filters, 30000)), {}, 5000));
}

TEST(PngRead, RowsTooLargeToHoldBesideTheSurface)
{
    // 16-bit RGBA of 4096 x 3100: the stored rows take 100 MB against a
    // surface of 50 MB, so they are inflated a chunk at a time, not whole.
    constexpr int width = 4096, height = 3100;
    std::vector<std::uint8_t> raw;
    raw.reserve(std::size_t(height) * (width * 8 + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int i = 0; i < width * 8; ++i)
            raw.push_back(std::uint8_t(i * 7 + y));
    }
    ExpectSameAsLibpng(BuildPng(IhdrData(width, height, 16, 6), Zlib(raw), {}, 65536));
}

TEST(PngRead, GreyLevelsAreScaledToEightBits)
{
    // 2-bit grey 0..3 reads as 0, 85, 170, 255, as the PNG standard scales it.
    const std::vector<std::uint8_t> file = BuildPng(IhdrData(4, 1, 2, 0), Zlib({0, 0b00011011}));
    GdcPng png;
    GMemDC surface;
    ASSERT_TRUE(ReadThrough(png, file, surface));
    EXPECT_EQ(SurfaceRow(surface, 0), (std::vector<std::uint8_t>{0, 85, 170, 255}));
}

} // namespace
