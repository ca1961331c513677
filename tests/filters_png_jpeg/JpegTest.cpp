// GdcJpeg against direct libjpeg-turbo decoding, its CMYK conversion, its
// writer, and damaged files.
#include <cstdlib>

#include <gtest/gtest.h>

#include "filters/GdcJpeg.h"
#include "filters_png_jpeg/FilterRun.h"
#include "filters_png_jpeg/JpegFixtures.h"
#include "filters_png_jpeg/PngFixtures.h"
#include "filters_png_jpeg/TestFiles.h"

namespace {

std::vector<std::uint8_t> ColourFile(bool progressive = false)
{
    JpegSpec spec;
    spec.progressive = progressive;
    return CompressWithLibjpeg(spec, SmoothPixels(spec.width, spec.height, 3));
}

// Whether surface holds ref's image: grey as it is, colour as blue, green,
// red where ref has red, green, blue.
testing::AssertionResult HoldsPixels(GSurface &surface, const JpegReference &ref)
{
    if (surface.X() != ref.width || surface.Y() != ref.height)
        return testing::AssertionFailure() << surface.X() << " x " << surface.Y() << " for " << ref.width << " x "
                                           << ref.height;
    const int n = ref.components;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x) {
            // Both sides are stepped by n, so the surface must have as many bytes a pixel as ref
            // has components, 1 or 3. Surface rows are fetched through surface[y], so their stride
            // need not equal the packed stride of ref.
            const std::uint8_t *want = ref.pixels.data() + (y * ref.width + x) * n;
            const std::uint8_t *got = surface[y] + x * n;
            const bool same = n == 1 ? got[0] == want[0] : got[0] == want[2] && got[1] == want[1] && got[2] == want[0];
            if (!same)
                return testing::AssertionFailure() << "pixel " << x << "," << y;
        }
    return testing::AssertionSuccess();
}

struct ReadCase
{
    const char *name;
    bool grey, progressive;
    bool rgbStored = false;  // red, green, blue in the file, not YCbCr
};

class JpegReadsLikeLibjpeg : public testing::TestWithParam<ReadCase>
{
};

TEST_P(JpegReadsLikeLibjpeg, PixelExact)
{
    JpegSpec spec;
    spec.progressive = GetParam().progressive;
    if (GetParam().rgbStored) {
        spec.stored = JCS_RGB;
        spec.adobeMarker = true;  // its transform flag tells RGB from YCbCr
    }
    if (GetParam().grey)
        spec.input = spec.stored = JCS_GRAYSCALE;
    const std::vector<std::uint8_t> file =
        CompressWithLibjpeg(spec, SmoothPixels(spec.width, spec.height, Components(spec.input)));
    const JpegReference ref = DecompressWithLibjpeg(file);
    ASSERT_TRUE(ref.ok);
    // Checks the fixture itself: if libjpeg took the RGB file for YCbCr, that case would merely
    // repeat the ordinary colour one.
    ASSERT_EQ(ref.stored, spec.stored);
    GdcJpeg jpeg;
    GMemDC surface;
    ASSERT_TRUE(ReadThrough(jpeg, file, surface, "x.jpg"));
    ASSERT_EQ(surface.GetBits(), GetParam().grey ? 8 : 24);
    ASSERT_TRUE(HoldsPixels(surface, ref));
    // An 8-bit surface holds palette indices, so grey shows correctly when entry i is the grey
    // level i.
    if (GetParam().grey) {
        ASSERT_NE(surface.Palette(), nullptr);
        ASSERT_EQ(surface.Palette()->GetSize(), 256);
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE((*surface.Palette())[i]->r == i && (*surface.Palette())[i]->g == i &&
                        (*surface.Palette())[i]->b == i);
    }
}

// The last argument turns each case's name into the test's name, for which googletest accepts
// letters, digits and underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(Files, JpegReadsLikeLibjpeg,
                         testing::Values(ReadCase{"Colour", false, false}, ReadCase{"ColourProgressive", false, true},
                                         ReadCase{"ColourStoredAsRgb", false, false, true},
                                         ReadCase{"Grey", true, false}, ReadCase{"GreyProgressive", true, true}),
                         [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

// CMYK files: patches of known inks, 16 x 16 pixels each, so that JPEG's loss
// stays small inside them.
struct Ink
{
    // Ink amounts, 255 being full coverage. Each colour channel is (255 - ink) * (255 - k) / 255,
    // so k = 128 alone gives 255 * 127 / 255 = 127 in all three.
    std::uint8_t c, m, y, k;
    std::uint8_t r, g, b;  // the colour it shows
};
const Ink INKS[] = {
    {255, 0, 0, 0, 0, 255, 255},     {0, 255, 0, 0, 255, 0, 255},   {0, 0, 255, 0, 255, 255, 0},
    {0, 0, 0, 255, 0, 0, 0},         {0, 0, 0, 0, 255, 255, 255},   {0, 0, 0, 128, 127, 127, 127},
    {255, 255, 0, 0, 0, 0, 255},     {128, 0, 0, 0, 127, 255, 255},
};
// Also the size of one coding unit when chroma is halved both ways, so no block or chroma sample
// straddles two inks.
constexpr int PATCH = 16;

std::vector<std::uint8_t> InkPixels(bool inverted)
{
    const int width = PATCH * int(std::size(INKS));
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < PATCH; ++y)
        for (int x = 0; x < width; ++x) {
            const Ink &ink = INKS[x / PATCH];
            // The order libjpeg expects for JCS_CMYK input.
            for (std::uint8_t v : {ink.c, ink.m, ink.y, ink.k})
                pixels.push_back(inverted ? std::uint8_t(255 - v) : v);
        }
    return pixels;
}

struct CmykCase
{
    const char *name;
    J_COLOR_SPACE stored;
    bool adobe;  // Adobe files store inverted amounts
};

class JpegCmyk : public testing::TestWithParam<CmykCase>
{
};

TEST_P(JpegCmyk, ShowsTrueColours)
{
    JpegSpec spec;
    spec.width = PATCH * int(std::size(INKS));
    spec.height = PATCH;
    spec.input = JCS_CMYK;
    spec.stored = GetParam().stored;
    spec.adobeMarker = GetParam().adobe;
    spec.quality = 100;
    // libjpeg stores CMYK amounts as they are handed over and does not invert them for the Adobe
    // marker, so the pixels are inverted here to match what the marker implies.
    const std::vector<std::uint8_t> file = CompressWithLibjpeg(spec, InkPixels(GetParam().adobe));
    ASSERT_FALSE(file.empty());
    GdcJpeg jpeg;
    GMemDC surface;
    ASSERT_TRUE(ReadThrough(jpeg, file, surface, "cmyk.jpg"));
    ASSERT_EQ(surface.GetBits(), 32);
    for (int i = 0; i < int(std::size(INKS)); ++i) {
        SCOPED_TRACE(i);
        // The middle of patch i, away from the edges where neighbouring inks blur into each other.
        // For i = 1 that is row 8, pixel 24, byte 96.
        const std::uint8_t *p = surface[PATCH / 2] + 4 * (i * PATCH + PATCH / 2);
        EXPECT_NEAR(p[0], INKS[i].b, 4);
        EXPECT_NEAR(p[1], INKS[i].g, 4);
        EXPECT_NEAR(p[2], INKS[i].r, 4);
        EXPECT_EQ(p[3], 255);
    }
    // Every pixel: the product rule on libjpeg's own CMYK output.
    const JpegReference ref = DecompressWithLibjpeg(file);
    ASSERT_TRUE(ref.ok);
    // The formula below picks its branch by the adobe flag, so the file must really carry the
    // marker, or lack it, as the case says.
    ASSERT_EQ(ref.sawAdobe, GetParam().adobe);
    for (int y = 0; y < spec.height; ++y)
        for (int x = 0; x < spec.width; ++x) {
            const std::uint8_t *s = ref.pixels.data() + 4 * (y * spec.width + x);
            const std::uint8_t *p = surface[y] + 4 * x;
            // Turns one ink and black into a colour channel, where an Adobe file already holds the
            // complements. Ink 128 without black gives 127 * 255 / 255 = 127 in a plain file; the
            // Adobe file stores 127 and 255 and gives the same. The division truncates, and the
            // comparison below is exact, so the order of multiplying and dividing matters.
            auto show = [&](int ink) {
                int clear = GetParam().adobe ? ink : 255 - ink;
                int white = GetParam().adobe ? s[3] : 255 - s[3];
                return clear * white / 255;
            };
            // Cyan takes away red, magenta green and yellow blue, and the surface stores blue
            // first, so the ink order is reversed.
            ASSERT_TRUE(p[0] == show(s[2]) && p[1] == show(s[1]) && p[2] == show(s[0])) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Files, JpegCmyk,
                         testing::Values(CmykCase{"PlainCmyk", JCS_CMYK, false},
                                         CmykCase{"AdobeInvertedCmyk", JCS_CMYK, true},
                                         CmykCase{"AdobeYcck", JCS_YCCK, true}),
                         [](const testing::TestParamInfo<CmykCase> &info) { return std::string(info.param.name); });

// Writer round trips: what comes back is within JPEG's loss of what went in.
struct WriteCase
{
    const char *name;
    int bits;
    int palette;  // 8 bits: 0 none, 1 grey ramp, 2 colours
    int components;  // in the file
};

// Returns void because googletest's ASSERT macros can be used only in functions that do.
void FillSmooth(GMemDC &surface, int bits, int palette)
{
    const int width = 64, height = 48;
    ASSERT_TRUE(surface.Create(width, height, bits));
    const std::vector<std::uint8_t> rgb = SmoothPixels(width, height, 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t *s = rgb.data() + 3 * (y * width + x);
            std::uint8_t *p = surface[y] + x * (bits / 8);
            switch (bits) {
            case 8:
                // Dividing by 16 keeps every index inside the 16-entry palette made below, since
                // 255 / 16 = 15.
                p[0] = palette == 2 ? std::uint8_t(s[0] / 16) : s[0];  // 16 colour indices
                break;
            case 16: {
                // Red takes the top 5 bits, green 6 and blue 5, stored low byte first. For 200,
                // 100, 50 this is 25 << 11 | 25 << 5 | 6 = 0xCB26, so the bytes are 0x26, 0xCB.
                const std::uint16_t v = std::uint16_t((s[0] >> 3) << 11 | (s[1] >> 2) << 5 | (s[2] >> 3));
                p[0] = std::uint8_t(v);
                p[1] = std::uint8_t(v >> 8);
                break;
            }
            default:
                // Handles 24 and 32 bits alike: blue, green, red from red, green, blue.
                p[0] = s[2], p[1] = s[1], p[2] = s[0];
                if (bits == 32)
                    p[3] = std::uint8_t(x * 7);  // ignored by the writer
            }
        }
    // With palette 0 none is attached, and the 8-bit values are expected to be written as grey
    // levels, just as with the ramp.
    if (palette == 1) {
        auto *ramp = new GdcPalette(256);
        for (int i = 0; i < 256; ++i)
            *(*ramp)[i] = GdcRGB{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
        surface.Palette(ramp, true);
    } else if (palette == 2) {
        auto *colours = new GdcPalette(16);
        for (int i = 0; i < 16; ++i)
            *(*colours)[i] = GdcRGB{std::uint8_t(i * 16), std::uint8_t(255 - i * 16), 128};
        surface.Palette(colours, true);
    }
}

// The pixels a surface stands for, as libjpeg takes them: grey levels, or
// red, green, blue (5-6-5 widened by shifting, palette entries looked up).
std::vector<std::uint8_t> SourcePixels(GMemDC &surface, bool grey)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < surface.Y(); ++y)
        for (int x = 0; x < surface.X(); ++x) {
            const std::uint8_t *p = surface[y] + x * (surface.GetBits() / 8);
            if (grey) {
                pixels.push_back(p[0]);
            } else if (surface.GetBits() == 8) {
                const GdcRGB *e = (*surface.Palette())[p[0]];
                pixels.insert(pixels.end(), {e->r, e->g, e->b});
            } else if (surface.GetBits() == 16) {
                // The low bits lost in packing come back as zeros, so full red 31 becomes 248, not
                // 255. The byte-for-byte file comparison holds only if the writer widens in the
                // same way.
                const unsigned v = p[0] | unsigned(p[1]) << 8;
                pixels.insert(pixels.end(), {std::uint8_t((v >> 11) << 3), std::uint8_t(((v >> 5) & 63) << 2),
                                             std::uint8_t((v & 31) << 3)});
            } else {
                pixels.insert(pixels.end(), {p[2], p[1], p[0]});
            }
        }
    return pixels;
}

class JpegWrite : public testing::TestWithParam<WriteCase>
{
};

TEST_P(JpegWrite, SameFileAsLibjpegAtItsDefaults)
{
    const WriteCase &c = GetParam();
    GMemDC surface;
    FillSmooth(surface, c.bits, c.palette);
    GdcJpeg writer;
    const std::vector<std::uint8_t> file = WriteThrough(writer, surface, "written.jpg");
    ASSERT_FALSE(file.empty());
    JpegSpec spec;
    spec.width = surface.X();
    spec.height = surface.Y();
    // libjpeg's own default quality. Since whole files are compared, sampling, tables and markers
    // must match as well as the pixels.
    spec.quality = 75;
    if (c.components == 1)
        spec.input = spec.stored = JCS_GRAYSCALE;
    EXPECT_EQ(file, CompressWithLibjpeg(spec, SourcePixels(surface, c.components == 1)));
}

TEST_P(JpegWrite, ReadsBackWithinJpegLoss)
{
    const WriteCase &c = GetParam();
    GMemDC surface;
    FillSmooth(surface, c.bits, c.palette);
    GdcJpeg writer, reader;
    GMemDC back;
    // The writer's bytes are already in memory when ReadThrough starts, so both steps can use the
    // same scratch name.
    ASSERT_TRUE(ReadThrough(reader, WriteThrough(writer, surface, "round.jpg"), back, "round.jpg"));
    // A surface with a colour palette comes back as 24 bits, which is why the wanted pixels are
    // palette colours and not indices.
    ASSERT_EQ(back.GetBits(), c.components == 1 ? 8 : 24);
    ASSERT_EQ(back.X(), surface.X());
    ASSERT_EQ(back.Y(), surface.Y());
    const std::vector<std::uint8_t> want = SourcePixels(surface, c.components == 1);
    long total = 0;
    for (int y = 0; y < back.Y(); ++y)
        for (int x = 0; x < back.X(); ++x)
            for (int i = 0; i < c.components; ++i) {
                // The surface has blue first and want has red first, so component i sits at offset
                // 2 - i: red, i = 0, is byte 2.
                const int got = back[y][x * c.components + (c.components == 1 ? 0 : 2 - i)];
                total += std::abs(got - want[std::size_t((y * back.X() + x) * c.components + i)]);
            }
    // An average over all samples, in levels out of 255; single samples near the edge in the
    // picture may be further off.
    EXPECT_LT(double(total) / double(want.size()), 4.0);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, JpegWrite,
                         testing::Values(WriteCase{"GreyRamp", 8, 1, 1}, WriteCase{"NoPalette", 8, 0, 1},
                                         WriteCase{"Palette", 8, 2, 3}, WriteCase{"Bits16", 16, 0, 3},
                                         WriteCase{"Bits24", 24, 0, 3}, WriteCase{"Bits32", 32, 0, 3}),
                         [](const testing::TestParamInfo<WriteCase> &info) { return std::string(info.param.name); });

TEST(JpegWriteSurface, AlphaByteIsIgnored)
{
    GMemDC a, b;
    FillSmooth(a, 32, 0);
    FillSmooth(b, 32, 0);
    // FillSmooth gave column x the alpha x * 7 modulo 256, which is zero only in column 0 at this
    // width, so clearing it makes the two surfaces differ in the other 63 columns.
    for (int y = 0; y < b.Y(); ++y)
        for (int x = 0; x < b.X(); ++x)
            b[y][4 * x + 3] = 0;
    GdcJpeg first, second;
    EXPECT_EQ(WriteThrough(first, a, "a.jpg"), WriteThrough(second, b, "b.jpg"));
}

TEST(JpegWriteSurface, NullSurfaceEmptiesTheFile)
{
    const std::string path = TempPath("emptied.jpg");
    // Starts from a file with content, so that an empty result shows the old bytes were removed.
    WriteBytes(path, ColourFile());
    GdcJpeg jpeg;
    ASSERT_TRUE(jpeg.Open(path, O_WRITE));
    EXPECT_FALSE(jpeg.WriteSurface(nullptr));
    EXPECT_FALSE(jpeg.Open());
    EXPECT_TRUE(ReadBytes(path).empty());
}

TEST(JpegRead, TruncatedFileKeepsItsTopRowsQuietly)
{
    JpegSpec spec;
    spec.width = 300;
    spec.height = 200;
    const std::vector<std::uint8_t> whole = CompressWithLibjpeg(spec, SmoothPixels(spec.width, spec.height, 3));
    GdcJpeg full, half;
    GMemDC expected, surface;
    ASSERT_TRUE(ReadThrough(full, whole, expected, "whole.jpg"));
    testing::internal::CaptureStderr();
    // The result is deliberately not checked: this test is about the rows that survive and about
    // nothing being printed.
    ReadThrough(half, std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)),
                surface, "half.jpg");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // libjpeg's warning is not printed
    // The height comes from the frame header, which lies in the half that was kept, so the surface
    // has its full size despite the missing data.
    ASSERT_EQ(surface.Y(), expected.Y());
    // The file is baseline, coded from top to bottom, so half of its bytes cover the first row
    // with plenty to spare.
    const std::vector<std::uint8_t> got = SurfaceRow(surface, 0), want = SurfaceRow(expected, 0);
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << i;
}

// A progressive file with comment segments of the given lengths in front.
std::vector<std::uint8_t> WithComments(const std::vector<std::size_t> &lengths)
{
    std::vector<std::uint8_t> whole = ColourFile(true);
    for (const std::size_t length : lengths) {
        std::vector<std::uint8_t> comment(length, 'x');
        comment[0] = 0xFF;
        comment[1] = 0xFE;
        // The length field counts itself but not the two marker bytes: a segment of 3000 bytes
        // stores 2998, as 0x0B, 0xB6. A length therefore has to be from 4 to 65537.
        comment[2] = std::uint8_t((length - 2) >> 8);
        comment[3] = std::uint8_t(length - 2);
        // Each comment goes in right after the two-byte start marker, ahead of those added before,
        // so the last length given comes first in the file.
        whole.insert(whole.begin() + 2, comment.begin(), comment.end());
    }
    return whole;
}

// Cut anywhere, in the image data or inside a long marker segment, a file
// reads as libjpeg reads the same bytes from memory: with one comment, at
// every eleventh byte; with two that take the file past the 64 KB read at a
// time (the second skipped partly from the next read), around that point
// and every 509 bytes.
TEST(JpegRead, EveryCutReadsLikeLibjpeg)
{
    struct Case
    {
        std::vector<std::size_t> comments;
        std::size_t step;
        std::vector<std::size_t> extraCuts;
    };
    // In the second case the 60000-byte comment fills bytes 2 to 60001 and the 10000-byte one
    // bytes 60002 to 70001. The 64 KB boundary at 65536 thus falls inside the latter, and a cut at
    // 70000 ends two bytes short of its end.
    const Case cases[] = {
        {{3000}, 11, {}},
        {{10000, 60000}, 509, {65530, 65535, 65536, 65537, 65540, 70000}},
    };
    for (const Case &c : cases) {
        const std::vector<std::uint8_t> whole = WithComments(c.comments);
        std::vector<std::size_t> cuts = c.extraCuts;
        // Begins with size 0, the empty file; the whole file is added separately because the step
        // need not land on its end.
        for (std::size_t size = 0; size < whole.size(); size += c.step)
            cuts.push_back(size);
        cuts.push_back(whole.size());
        for (const std::size_t size : cuts) {
            SCOPED_TRACE(size);
            const std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
            const JpegReference ref = DecompressWithLibjpeg(cut);
            GdcJpeg jpeg;
            GMemDC surface;
            // Success must agree as well as pixels. A cut before the image data leaves libjpeg no
            // image and fails, while one inside the data is padded with an end marker and still
            // decodes.
            ASSERT_EQ(ReadThrough(jpeg, cut, surface, "cut.jpg"), ref.ok);
            if (ref.ok) {
                ASSERT_TRUE(HoldsPixels(surface, ref));
            }
        }
    }
}

TEST(JpegRead, EmptyFileSaysSo)
{
    GdcJpeg jpeg;
    GMemDC surface;
    EXPECT_FALSE(ReadThrough(jpeg, {}, surface, "empty.jpg"));
    std::string message;
    jpeg.Props.Get("errormsg", message);
    // The text libjpeg itself has for this error.
    EXPECT_EQ(message, "Empty input file");
}

TEST(JpegRead, HugeSizeInATinyFileIsRefused)
{
    // Must be the baseline form: a progressive file marks its frame with FF C2, and the search
    // below would not find it.
    std::vector<std::uint8_t> file = ColourFile();
    // Patch the frame header (SOF0: FF C0, length, precision, height, width).
    for (std::size_t i = 0; i + 8 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {
            file[i + 5] = file[i + 6] = file[i + 7] = file[i + 8] = 0xEA;  // 60138 x 60138
            break;
        }
    GdcJpeg jpeg;
    GMemDC surface;
    EXPECT_FALSE(ReadThrough(jpeg, file, surface, "huge.jpg"));
    // The refusal has to come before the surface is created; at 24 bits the claimed size would
    // need almost 11 GB.
    EXPECT_EQ(surface.X(), 0);
    std::string message;
    jpeg.Props.Get("errormsg", message);
    EXPECT_EQ(message, "The file is too small for its image size");
}

TEST(JpegRead, FailureTextIsKeptNotPrinted)
{
    GdcJpeg jpeg;
    GMemDC surface;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadThrough(jpeg, {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}, surface, "text.jpg"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::string message;
    EXPECT_TRUE(jpeg.Props.Get("errormsg", message));
    // The wording is left open here; what counts is that some reason reaches the caller through
    // the property.
    EXPECT_FALSE(message.empty());
}

TEST(JpegRead, FilterMustBeOpenedOnAFile)
{
    GdcJpeg jpeg;
    GMemDC surface;
    // Nothing has been opened yet, so a valid surface alone must not be enough for either
    // direction.
    EXPECT_FALSE(jpeg.ReadSurface(&surface));
    EXPECT_FALSE(jpeg.WriteSurface(&surface));
    const std::string path = TempPath("closed.jpg");
    WriteBytes(path, ColourFile());
    ASSERT_TRUE(jpeg.Open(path, O_READ));
    EXPECT_FALSE(jpeg.ReadSurface(nullptr));
    EXPECT_FALSE(jpeg.Open());  // closed whatever the outcome
}

struct RecordingMeter : GFilterMeter
{
    std::string units;
    // Keeps just the latest value and a count of reports, which is enough to check one report per
    // row. The -1 values mark what has not been reported.
    int low = -1, high = -1, value = -1, reports = 0;
    void SetUnits(const char *u) override { units = u; }
    void SetLimits(int l, int h) override { low = l, high = h; }
    void SetValue(int v) override { value = v, ++reports; }
    int CurrentValue() override { return value; }
};

TEST(JpegRead, ReportsProgressByScanline)
{
    GdcJpeg jpeg;
    RecordingMeter meter;
    jpeg.Meter = &meter;
    GMemDC surface;
    ASSERT_TRUE(ReadThrough(jpeg, ColourFile(), surface, "meter.jpg"));
    EXPECT_EQ(meter.units, "scanlines");
    EXPECT_EQ(meter.low, 0);
    EXPECT_EQ(meter.high, surface.Y() - 1);
    // The value reported is the number of rows done, not the index of the row, so it ends one
    // above the upper limit: 37 rows give limits 0 to 36 and a last value of 37.
    EXPECT_EQ(meter.value, surface.Y());
    EXPECT_EQ(meter.reports, surface.Y());
}

} // namespace
