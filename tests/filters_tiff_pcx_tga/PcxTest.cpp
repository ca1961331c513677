// GdcPcx against PCX files written here by the ZSoft format (not by the
// filter), against ImageMagick as a second writer and reader, and on bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "filters/GdcPcx.h"
#include "filters_tiff_pcx_tga/TestImages.h"

namespace
{

struct PcxLayout
{
    int bitsPerPlane;
    int planes;
    const char *name;
};

// The pixels of a test image: palette indices below 2^depth, or red, green,
// blue bytes for three planes of 8 bits.
struct PcxImage
{
    int width = 0;
    int height = 0;
    PcxLayout layout{8, 1, ""};
    Bytes pixels;
    Bytes palette;  // red, green, blue triples: 16 in the header or 256 at the end
};

void PutLe16(Bytes &bytes, std::size_t at, int value)
{
    bytes[at] = std::uint8_t(value);
    bytes[at + 1] = std::uint8_t(value >> 8);
}

// Run-length code of the ZSoft format: a count byte 0xC1..0xFF then the
// value; single bytes below 0xC0 stand for themselves.
void EncodeRuns(const Bytes &line, Bytes &out)
{
    for (std::size_t i = 0; i < line.size();)
    {
        std::size_t n = 1;
        while (n < 63 && i + n < line.size() && line[i + n] == line[i])
            ++n;
        if (n > 1 || line[i] >= 0xC0)
            out.push_back(std::uint8_t(0xC0 + n));
        out.push_back(line[i]);
        i += n;
    }
}

// One plane of one row, as the format stores it: planar bits, or samples
// packed most significant first, or one colour channel.
Bytes PlaneLine(const PcxImage &image, int y, int plane, int bytesPerLine)
{
    Bytes line(std::size_t(bytesPerLine), 0);
    int bits = image.layout.bitsPerPlane;
    for (int x = 0; x < image.width; ++x)
    {
        std::size_t at = std::size_t(y) * image.width + x;
        int sample = image.layout.planes == 3 && bits == 8 ? image.pixels[at * 3 + plane]
                                                            : (image.pixels[at] >> (plane * bits)) & ((1 << bits) - 1);
        int bit = x * bits;
        line[std::size_t(bit / 8)] |= std::uint8_t(sample << (8 - bits - bit % 8));
    }
    return line;
}

// A bytes-per-line of -1 is the even count the width needs.
Bytes MakePcx(const PcxImage &image, int bytesPerLine = -1)
{
    int depth = image.layout.bitsPerPlane * image.layout.planes;
    if (bytesPerLine < 0)
        bytesPerLine = ((image.width * image.layout.bitsPerPlane + 7) / 8 + 1) & ~1;
    Bytes file(128, 0);
    file[0] = 10;
    file[1] = 5;
    file[2] = 1;
    file[3] = std::uint8_t(image.layout.bitsPerPlane);
    PutLe16(file, 8, image.width - 1);
    PutLe16(file, 10, image.height - 1);
    PutLe16(file, 12, 300);
    PutLe16(file, 14, 300);
    if (depth <= 4 && !image.palette.empty())
        std::memcpy(file.data() + 16, image.palette.data(), std::min<std::size_t>(48, image.palette.size()));
    file[65] = std::uint8_t(image.layout.planes);
    PutLe16(file, 66, bytesPerLine);
    PutLe16(file, 68, 1);
    for (int y = 0; y < image.height; ++y)
    {
        for (int plane = 0; plane < image.layout.planes; ++plane)
            EncodeRuns(PlaneLine(image, y, plane, bytesPerLine), file);
    }
    if (depth == 8)
    {
        file.push_back(0x0C);
        file.insert(file.end(), image.palette.begin(), image.palette.end());
    }
    return file;
}

// Stripes and runs of every colour the depth allows, with long runs too.
PcxImage TestImage(const PcxLayout &layout, int width = 37, int height = 9)
{
    PcxImage image;
    image.width = width;
    image.height = height;
    image.layout = layout;
    int depth = layout.bitsPerPlane * layout.planes;
    bool rgb = layout.planes == 3 && layout.bitsPerPlane == 8;
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            int v = x < width / 2 ? (x / 3 + y) : (x * 7 + y * 13);
            if (rgb)
                image.pixels.insert(image.pixels.end(),
                                    {std::uint8_t(v * 5), std::uint8_t(200 + y), std::uint8_t(x * 40 + y)});
            else
                image.pixels.push_back(std::uint8_t(v & ((1 << depth) - 1)));
        }
    }
    int colours = depth <= 4 ? 16 : 256;
    for (int i = 0; !rgb && i < colours; ++i)
        image.palette.insert(image.palette.end(), {std::uint8_t(i * 17), std::uint8_t(255 - i), std::uint8_t(i * 3 + 1)});
    // Monochrome files carry black and white, which other readers assume.
    if (depth == 1)
        std::copy_n("\0\0\0\xff\xff\xff", 6, image.palette.begin());
    return image;
}

void ExpectPixels(const GSurface &surface, const PcxImage &image)
{
    ASSERT_EQ(surface.X(), image.width);
    ASSERT_EQ(surface.Y(), image.height);
    bool rgb = image.layout.planes == 3 && image.layout.bitsPerPlane == 8;
    ASSERT_EQ(surface.GetBits(), rgb ? 24 : 8);
    for (int y = 0; y < image.height; ++y)
    {
        for (int x = 0; x < image.width; ++x)
        {
            std::size_t at = std::size_t(y) * image.width + x;
            if (rgb)
                ASSERT_EQ(surface.Get24(x, y), Rgb24(image.pixels[at * 3], image.pixels[at * 3 + 1], image.pixels[at * 3 + 2]))
                    << x << "," << y;
            else
                ASSERT_EQ(surface.Get(x, y), image.pixels[at]) << x << "," << y;
        }
    }
    if (rgb)
        return;
    const GdcPalette *palette = surface.Palette();
    ASSERT_NE(palette, nullptr);
    int depth = image.layout.bitsPerPlane * image.layout.planes;
    ASSERT_EQ(palette->GetSize(), depth == 8 ? 256 : 1 << depth);
    for (int i = 0; i < palette->GetSize(); ++i)
        ASSERT_EQ(palette->Colour24(i), Rgb24(image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]));
}

// ImageMagick shows the set bits of a monochrome file black, whatever the
// header's colours; we, like the colour map, show them white. Pixel for
// pixel the two must still be each other's negative.
RgbImage Negative(RgbImage image)
{
    for (std::uint8_t &byte : image.rgb)
        byte = std::uint8_t(255 - byte);
    return image;
}

class PcxLayouts : public ::testing::TestWithParam<PcxLayout>
{
};

// Packed 2- and 4-bit rows (two pixels a byte, high nibble first) are read
// as such, not as planes of 1 bit; two planes of 1 bit combine like four.
TEST_P(PcxLayouts, ReadsEveryDepthAndLayout)
{
    PcxImage image = TestImage(GetParam());
    GdcPcx filter;
    bool ok = false;
    std::string name = std::string("layout_") + GetParam().name + ".pcx";
    auto surface = ReadBytes(filter, name, MakePcx(image), ok);
    ASSERT_TRUE(ok);
    ExpectPixels(*surface, image);

    // The file written above, as ImageMagick reads it, shows the same colours.
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    RgbImage theirs;
    ASSERT_TRUE(DecodeWithImageMagick(ScratchPath(name), theirs));
    if (GetParam().bitsPerPlane * GetParam().planes == 1)
        theirs = Negative(theirs);
    RgbImage ours = SurfaceRgb(*surface);
    EXPECT_EQ(ours.rgb, theirs.rgb);
}

INSTANTIATE_TEST_SUITE_P(Pcx, PcxLayouts,
                         ::testing::Values(PcxLayout{1, 1, "mono"}, PcxLayout{1, 2, "planar2"},
                                           PcxLayout{1, 4, "planar4"}, PcxLayout{2, 1, "packed2"},
                                           PcxLayout{4, 1, "packed4"}, PcxLayout{8, 1, "indexed8"},
                                           PcxLayout{8, 3, "rgb24"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Pcx, ReadsFilesWrittenByImageMagick)
{
    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    std::string ppm = ScratchPath("magick_source.ppm");
    ASSERT_TRUE(WritePpm(ppm, TestRgbImage(53, 17)));
    struct Case
    {
        const char *type;
        int bits;
    };
    for (Case c : {Case{"TrueColor", 24}, Case{"Palette", 8}})
    {
        SCOPED_TRACE(c.type);
        std::string path = ScratchPath(std::string("magick_") + c.type + ".pcx");
        ASSERT_TRUE(Convert({ppm, "-type", c.type, path}));
        GdcPcx filter;
        bool ok = false;
        auto surface = ReadWith(filter, path, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(surface->GetBits(), c.bits);
        RgbImage theirs;
        ASSERT_TRUE(DecodeWithImageMagick(path, theirs));
        EXPECT_EQ(SurfaceRgb(*surface).rgb, theirs.rgb);
    }
}

// Surfaces the writer is given, and the file layout each must give.
struct WriteCase
{
    const char *name;
    int bits;
    int paletteSize;
    int fileBitsPerPlane;
    int filePlanes;
};

std::unique_ptr<GMemDC> SurfaceFor(const WriteCase &c)
{
    auto surface = std::make_unique<GMemDC>(41, 13, c.bits);
    if (c.paletteSize > 0)
    {
        auto *palette = new GdcPalette(c.paletteSize);
        for (int i = 0; i < c.paletteSize; ++i)
            *(*palette)[i] = GdcRGB{std::uint8_t(i * 37), std::uint8_t(i * 11 + 5), std::uint8_t(255 - i)};
        // Monochrome files carry black and white, which other readers assume.
        if (c.paletteSize == 2)
            *(*palette)[0] = GdcRGB{0, 0, 0}, *(*palette)[1] = GdcRGB{255, 255, 255};
        surface->Palette(palette, true);
    }
    int bytes = (c.bits + 7) / 8;
    for (int y = 0; y < surface->Y(); ++y)
    {
        for (int x = 0; x < surface->X(); ++x)
        {
            for (int b = 0; b < bytes; ++b)
                (*surface)[y][x * bytes + b] = std::uint8_t(x * 13 + y * 7 + b * 91);
            if (c.bits == 8)
                (*surface)[y][x] = std::uint8_t((*surface)[y][x] % (c.paletteSize ? c.paletteSize : 256));
        }
    }
    return surface;
}

// The colour a written file must show for a surface pixel: 16-bit channels
// are widened by shifting, as the writer does.
COLOUR ExpectedColour(const GSurface &surface, int x, int y)
{
    if (surface.GetBits() != 16)
        return surface.Get24(x, y);
    COLOUR v = surface.Get(x, y);
    return Rgb24(int((v >> 11) << 3), int(((v >> 5) & 0x3f) << 2), int((v & 0x1f) << 3));
}

class PcxWriting : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(PcxWriting, WritesFilesOtherReadersShowAlike)
{
    const WriteCase &c = GetParam();
    auto surface = SurfaceFor(c);
    std::string path = ScratchPath(std::string("written_") + c.name + ".pcx");
    {
        GdcPcx writer;
        ASSERT_TRUE(writer.Open(path, O_WRITE));
        ASSERT_TRUE(writer.WriteSurface(surface.get()));
    }
    Bytes file = ReadFileBytes(path);
    ASSERT_GE(file.size(), 128u);
    EXPECT_EQ(file[3], c.fileBitsPerPlane);
    EXPECT_EQ(file[65], c.filePlanes);
    EXPECT_EQ((file[66] | file[67] << 8) % 2, 0);

    RgbImage expected{surface->X(), surface->Y(), {}};
    for (int y = 0; y < surface->Y(); ++y)
    {
        for (int x = 0; x < surface->X(); ++x)
        {
            COLOUR colour = ExpectedColour(*surface, x, y);
            expected.rgb.insert(expected.rgb.end(), {std::uint8_t(R24(colour)), std::uint8_t(G24(colour)), std::uint8_t(B24(colour))});
        }
    }
    GdcPcx reader;
    bool ok = false;
    auto back = ReadWith(reader, path, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(SurfaceRgb(*back).rgb, expected.rgb);

    if (!HaveImageMagick())
        GTEST_SKIP() << "ImageMagick is not installed";
    RgbImage theirs;
    ASSERT_TRUE(DecodeWithImageMagick(path, theirs));
    if (c.fileBitsPerPlane * c.filePlanes == 1)
        theirs = Negative(theirs);
    EXPECT_EQ(theirs.rgb, expected.rgb);
}

// 32-bit surfaces write their red, green and blue planes, alpha dropped.
INSTANTIATE_TEST_SUITE_P(Pcx, PcxWriting,
                         ::testing::Values(WriteCase{"mono", 8, 2, 1, 1}, WriteCase{"colours16", 8, 16, 1, 4},
                                           WriteCase{"colours256", 8, 256, 8, 1},
                                           WriteCase{"colours5", 8, 5, 8, 1}, WriteCase{"grey", 8, 0, 8, 1},
                                           WriteCase{"rgb16", 16, 0, 8, 3}, WriteCase{"rgb24", 24, 0, 8, 3},
                                           WriteCase{"rgb32", 32, 0, 8, 3}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Pcx, WritesRunsOfAtMost63)
{
    GMemDC surface(100, 1, 24);
    for (int x = 0; x < 100; ++x)
        std::memcpy(surface[0] + 3 * x, "\x10\x20\x30", 3);
    std::string path = ScratchPath("runs.pcx");
    GdcPcx writer;
    ASSERT_TRUE(writer.Open(path, O_WRITE));
    ASSERT_TRUE(writer.WriteSurface(&surface));
    writer.Close();
    Bytes file = ReadFileBytes(path);
    // The red plane first: 63 and 37 of 0x30.
    Bytes red{0xFF, 0x30, 0xE5, 0x30};
    ASSERT_GE(file.size(), 132u);
    EXPECT_EQ(Bytes(file.begin() + 128, file.begin() + 132), red);
}

TEST(Pcx, WritingReplacesOldContent)
{
    std::string path = ScratchPath("replaced.pcx");
    WriteFile(path, Bytes(100000, 0xAB));
    GMemDC surface(4, 4, 24);
    GdcPcx writer;
    ASSERT_TRUE(writer.Open(path, O_READWRITE));
    ASSERT_TRUE(writer.WriteSurface(&surface));
    writer.Close();
    EXPECT_LT(ReadFileBytes(path).size(), 1000u);
}

TEST(Pcx, NullSurfaceFails)
{
    GdcPcx filter;
    EXPECT_FALSE(filter.ReadSurface(nullptr));
    EXPECT_FALSE(filter.WriteSurface(nullptr));
}

Bytes HeaderOnly(int width, int height, int bitsPerPlane, int planes, int bytesPerLine)
{
    PcxImage image;
    image.width = width;
    image.height = 0;
    image.layout = PcxLayout{bitsPerPlane, planes, ""};
    Bytes file = MakePcx(image, bytesPerLine);
    PutLe16(file, 10, height - 1);
    file.resize(128);
    return file;
}

TEST(Pcx, RunsCarryIntoTheNextLine)
{
    Bytes file = HeaderOnly(4, 2, 8, 1, 4);
    file.insert(file.end(), {0xC8, 0x07});  // eight 7s: both rows
    GdcPcx filter;
    bool ok = false;
    auto surface = ReadBytes(filter, "carry.pcx", file, ok);
    ASSERT_TRUE(ok);
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(Bytes(surface->operator[](y), surface->operator[](y) + 4), Bytes(4, 7));
}

TEST(Pcx, ByteC0IsALiteral)
{
    Bytes file = HeaderOnly(2, 1, 8, 1, 2);
    file.insert(file.end(), {0xC0, 0x05});
    GdcPcx filter;
    bool ok = false;
    auto surface = ReadBytes(filter, "c0.pcx", file, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(surface->Get(0, 0), 0xC0u);
    EXPECT_EQ(surface->Get(1, 0), 5u);
}

// A bytes-per-line too small for the width leaves the rest of each row 0;
// one far larger than the width fills only the row.
TEST(Pcx, BytesPerLineOtherThanTheWidthNeeds)
{
    for (int bytesPerLine : {0, 1, 3, 500})
    {
        SCOPED_TRACE(bytesPerLine);
        for (PcxLayout layout : {PcxLayout{8, 1, ""}, PcxLayout{1, 4, ""}, PcxLayout{4, 1, ""}, PcxLayout{8, 3, ""}})
        {
            Bytes file = HeaderOnly(40, 3, layout.bitsPerPlane, layout.planes, bytesPerLine);
            file.insert(file.end(), 3 * layout.planes * 600, 0xAB);
            GdcPcx filter;
            bool ok = false;
            auto surface = ReadBytes(filter, "bpl.pcx", file, ok);
            ASSERT_TRUE(ok);
            int bitsPerPixel = layout.bitsPerPlane;
            int filled = bytesPerLine == 500 ? 40 : bytesPerLine * 8 / bitsPerPixel;
            for (int x = std::min(filled, 40); x < 40; ++x)
                ASSERT_EQ(surface->Get(x, 0), 0u) << x;
            if (filled > 0)
            {
                EXPECT_NE(surface->Get(0, 0), 0u);
            }
        }
    }
}

// The bytes a line holds beyond the width (in runs and literals) are passed
// over, and each row starts at its own line.
TEST(Pcx, SurplusLineBytesArePassedOver)
{
    Bytes file = HeaderOnly(3, 4, 8, 1, 200);
    for (std::uint8_t y = 0; y < 4; ++y)
    {
        file.insert(file.end(), {std::uint8_t(10 + y), 0xC2, std::uint8_t(20 + y)});
        file.insert(file.end(), {0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0x01, 0x02, 0xC6, 0x55});
    }
    GdcPcx filter;
    bool ok = false;
    auto surface = ReadBytes(filter, "surplus.pcx", file, ok);
    ASSERT_TRUE(ok);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(Bytes(surface->operator[](y), surface->operator[](y) + 3),
                  Bytes({std::uint8_t(10 + y), std::uint8_t(20 + y), std::uint8_t(20 + y)}));
}

TEST(Pcx, TruncatedDataLeavesTheRestBlack)
{
    PcxImage image = TestImage(PcxLayout{8, 3, ""}, 30, 20);
    Bytes file = MakePcx(image);
    file.resize(128 + (file.size() - 128) / 2);
    GdcPcx filter;
    bool ok = false;
    auto surface = ReadBytes(filter, "truncated.pcx", file, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(surface->Get24(1, 0), Rgb24(image.pixels[3], image.pixels[4], image.pixels[5]));
    EXPECT_EQ(surface->Get24(29, 19), 0u);
}

struct BadPcx
{
    const char *name;
    Bytes file;
};

TEST(Pcx, RefusesFilesThatCannotHoldAnImage)
{
    Bytes wrongMaker = HeaderOnly(8, 8, 8, 1, 8);
    wrongMaker[0] = 0x0B;
    Bytes backwards = HeaderOnly(8, 8, 8, 1, 8);
    PutLe16(backwards, 4, 9);  // x min beyond x max
    Bytes noPlanes = HeaderOnly(8, 8, 8, 0, 8);
    Bytes huge = HeaderOnly(65535, 65535, 8, 3, 65535);
    huge.insert(huge.end(), 1000, 0xFF);
    Bytes large1Bit = HeaderOnly(16000, 16000, 1, 1, 2000);  // 32 MB of image in 1 KB
    large1Bit.insert(large1Bit.end(), 1000, 0xFF);
    // 32 planes of 1 bit: neither palette indices nor colour planes. Read
    // plane line by plane line at the header's bytes per line, this once
    // took seconds.
    Bytes planes32 = HeaderOnly(1, 65535, 1, 32, 65535);
    planes32.resize(66 * 1024, 0xFF);
    Bytes planes2x8 = HeaderOnly(8, 8, 8, 2, 8);
    planes2x8.insert(planes2x8.end(), 200, 0x11);
    Bytes planes4x8 = HeaderOnly(8, 8, 8, 4, 8);
    planes4x8.insert(planes4x8.end(), 300, 0x11);
    for (const BadPcx &bad : {BadPcx{"empty", {}}, BadPcx{"short header", Bytes(60, 0x0A)},
                              BadPcx{"manufacturer", wrongMaker}, BadPcx{"x min beyond x max", backwards},
                              BadPcx{"no planes", noPlanes}, BadPcx{"65535 square", huge},
                              BadPcx{"16000 square", large1Bit}, BadPcx{"32 planes of 1 bit", planes32},
                              BadPcx{"2 planes of 8 bits", planes2x8}, BadPcx{"4 planes of 8 bits", planes4x8}})
    {
        SCOPED_TRACE(bad.name);
        GdcPcx filter;
        bool ok = true;
        ReadBytes(filter, "bad.pcx", bad.file, ok);
        EXPECT_FALSE(ok);
    }
}

TEST(Pcx, FactoryAndProperties)
{
    GdcPcxFactory factory;
    EXPECT_TRUE(factory.CheckFileName("A.PCX"));
    EXPECT_TRUE(factory.CheckFileName("a.pcx.bak"));
    EXPECT_FALSE(factory.CheckFileName("a.pc"));
    EXPECT_FALSE(factory.CheckFileName(nullptr));
    std::unique_ptr<GFilter> filter(factory.NewFilter());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetCapabilities(), 3);
    std::string type, extension;
    EXPECT_TRUE(filter->Props.Get("Type", type));
    EXPECT_TRUE(filter->Props.Get("Extension", extension));
    EXPECT_EQ(type, "PCX");
    EXPECT_EQ(extension, "PCX");
}

}  // namespace
