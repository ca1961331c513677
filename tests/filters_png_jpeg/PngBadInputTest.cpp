// Damaged and hostile PNG files end in false (or a partly filled surface),
// never in a crash, a hang or an allocation the file cannot justify.
#include <cstdint>
#include <random>

#include <gtest/gtest.h>
#include <zlib.h>

#include "filters/GdcJpeg.h"
#include "filters/GdcPng.h"
#include "filters_png_jpeg/FilterRun.h"
#include "filters_png_jpeg/PngFixtures.h"

namespace {

// Pixel values run from 0 to 57, all different because WIDTH is below 10. None equals 255, the
// value EndsCleanly expects in a pixel that received no data.
constexpr int WIDTH = 8, HEIGHT = 6;

// Grey 8-bit rows, unfiltered: row y holds 10 * y + x.
std::vector<std::uint8_t> RawRows(int rows = HEIGHT)
{
    // Each row takes 9 bytes, a filter byte and 8 pixels, so the full image is 54 bytes. Fewer
    // rows give a valid stream that is too short for the header.
    std::vector<std::uint8_t> raw;
    for (int y = 0; y < rows; ++y) {
        // Filter type 0: the bytes after it are the pixels themselves.
        raw.push_back(0);
        for (int x = 0; x < WIDTH; ++x)
            raw.push_back(std::uint8_t(10 * y + x));
    }
    return raw;
}

std::vector<std::uint8_t> GoodFile()
{
    return BuildPng(IhdrData(WIDTH, HEIGHT, 8, 0), Zlib(RawRows()));
}

// Drops the last 12 bytes, which are the length, type and CRC of an empty IEND. The file must
// therefore end with that chunk.
std::vector<std::uint8_t> WithoutIend(std::vector<std::uint8_t> file)
{
    file.resize(file.size() - 12);
    return file;
}

// Keeps the first size bytes. A size above the file's own would pad it with zeros instead.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> file, std::size_t size)
{
    file.resize(size);
    return file;
}

std::vector<std::uint8_t> FileWith(const std::vector<std::uint8_t> &ihdr, const std::vector<std::uint8_t> &stream)
{
    return BuildPng(ihdr, stream);
}

// The header of the good file cut or padded to size bytes.
std::vector<std::uint8_t> HeaderOfSize(std::size_t size)
{
    // Size 12 loses the interlace byte and size 14 gains a zero. BuildPng computes the CRC over
    // the resized data, so only the length is unusual.
    std::vector<std::uint8_t> ihdr = IhdrData(WIDTH, HEIGHT, 8, 0);
    ihdr.resize(size);
    return ihdr;
}

// Leaves the first four bytes of the stream, including its two-byte zlib header, and flips bits in
// every third byte from there. The chunk CRC is computed afterwards and matches, so the damage
// shows only when the stream is inflated.
std::vector<std::uint8_t> CorruptStream()
{
    std::vector<std::uint8_t> stream = Zlib(RawRows());
    for (std::size_t i = 4; i < stream.size(); i += 3)
        stream[i] ^= 0xA5;
    return FileWith(IhdrData(WIDTH, HEIGHT, 8, 0), stream);
}

// The rows in one stored (uncompressed) deflate block, with one byte changed
// at offset `at` of the stream after its check was computed: the stream stays
// well formed, and only the check at its end tells.
std::vector<std::uint8_t> ChangedAfterTheCheck(std::size_t at)
{
    const std::vector<std::uint8_t> raw = RawRows();
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> stream(size);
    compress2(stream.data(), &size, raw.data(), uLong(raw.size()), 0);
    stream.resize(size);
    // Any offset past the end, such as SIZE_MAX, picks the last byte, which belongs to the check
    // itself.
    stream[at < stream.size() ? at : stream.size() - 1] ^= 0x01;
    return FileWith(IhdrData(WIDTH, HEIGHT, 8, 0), stream);
}

// The second IDAT holds a complete zlib stream of its own, placed after the one that already
// delivered the whole image.
std::vector<std::uint8_t> IdatAfterStreamEnd()
{
    std::vector<std::uint8_t> file = WithoutIend(GoodFile());
    AppendChunk(file, "IDAT", Zlib({0, 1, 2, 3}));
    AppendChunk(file, "IEND", {});
    return file;
}

std::vector<std::uint8_t> ChunkLongerThanFile()
{
    std::vector<std::uint8_t> file = PngSignature();
    AppendChunk(file, "IHDR", IhdrData(WIDTH, HEIGHT, 8, 0));
    // The chunk claims 0x7ffffff0 bytes of data but only two follow, with no CRC. The header
    // before it is good, so a surface of the right size is still expected.
    file.insert(file.end(), {0x7f, 0xff, 0xff, 0xf0, 'I', 'D', 'A', 'T', 0x78, 0x9c});
    return file;
}

std::vector<std::uint8_t> TwoHeaders()
{
    std::vector<std::uint8_t> file = PngSignature();
    AppendChunk(file, "IHDR", IhdrData(WIDTH, HEIGHT, 8, 0));
    // The second header describes a 2 x 2 RGB image. The case expects failure with the surface
    // still at the 8 x 6 of the first header.
    AppendChunk(file, "IHDR", IhdrData(2, 2, 8, 2));
    AppendChunk(file, "IDAT", Zlib(RawRows()));
    AppendChunk(file, "IEND", {});
    return file;
}

std::vector<std::uint8_t> DataBeforeHeader()
{
    std::vector<std::uint8_t> file = PngSignature();
    AppendChunk(file, "IDAT", Zlib(RawRows()));
    AppendChunk(file, "IHDR", IhdrData(WIDTH, HEIGHT, 8, 0));
    AppendChunk(file, "IEND", {});
    return file;
}

std::vector<std::uint8_t> Noise(std::size_t size)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(9);
    std::vector<std::uint8_t> bytes = PngSignature();
    while (bytes.size() < size)
        bytes.push_back(std::uint8_t(random()));
    return bytes;
}

// One damaged file and its expected outcome. A rowsStored of 0 means that a surface of the right
// size must exist, but no row of it is promised.
struct BadCase
{
    const char *name;
    std::vector<std::uint8_t> bytes;
    bool result;
    int rowsStored;  // rows that must equal the good image; -1: no surface
};

std::vector<BadCase> BadCases()
{
    const std::vector<std::uint8_t> good = GoodFile();
    // The oversized headers ask for about 30 GB (100000 x 100000 x 3), 1 GB (16000 x 16000 x 4)
    // and a byte count that overflows 64 bits, each with 54 bytes of rows behind it.
    // CutInImageData loses IEND (12 bytes), the IDAT CRC (4) and the last 14 bytes of the stream.
    // Offset 7 + 1 + 3 is pixel 3 of row 0, whose value goes from 3 to 2.
    return {
        {"Empty", {}, false, -1},
        {"SignatureOnly", PngSignature(), false, -1},
        {"TextFile", {'h', 'e', 'l', 'l', 'o', '\n', 'w', 'o', 'r', 'l', 'd', '\n'}, false, -1},
        {"CutInHeader", Cut(good, 20), false, -1},
        {"CutInImageData", Cut(good, good.size() - 30), false, 0},
        {"NoIend", WithoutIend(good), false, HEIGHT},
        {"HugeHeaderInSmallFile", FileWith(IhdrData(100000, 100000, 8, 2), Zlib(RawRows())), false, -1},
        {"LargestHeader", FileWith(IhdrData(0x7fffffff, 0x7fffffff, 16, 6), Zlib(RawRows())), false, -1},
        {"ShortHeader", FileWith(HeaderOfSize(12), Zlib(RawRows())), false, -1},
        {"LongHeader", FileWith(HeaderOfSize(14), Zlib(RawRows())), true, HEIGHT},
        {"LargeHeaderInSmallFile", FileWith(IhdrData(16000, 16000, 8, 6), Zlib(RawRows())), false, -1},
        {"ZeroWidth", FileWith(IhdrData(0, HEIGHT, 8, 0), Zlib(RawRows())), false, -1},
        {"WidthWithTopBit", FileWith(IhdrData(-5, HEIGHT, 8, 0), Zlib(RawRows())), false, -1},
        {"BadDepthForRgb", FileWith(IhdrData(WIDTH, HEIGHT, 4, 2), Zlib(RawRows())), false, -1},
        {"UnknownColourType", FileWith(IhdrData(WIDTH, HEIGHT, 8, 5), Zlib(RawRows())), false, -1},
        {"CorruptStream", CorruptStream(), false, 0},
        // Zlib header, block header, length and its complement, then the rows.
        {"PixelChangedAfterTheCheck", ChangedAfterTheCheck(7 + 1 + 3), false, 0},
        {"WrongCheck", ChangedAfterTheCheck(SIZE_MAX), false, 0},
        {"StreamEndsEarly", FileWith(IhdrData(WIDTH, HEIGHT, 8, 0), Zlib(RawRows(2))), false, 2},
        {"StreamCutWithoutEnd", FileWith(IhdrData(WIDTH, HEIGHT, 8, 0), Cut(Zlib(RawRows()), 12)), false, 0},
        // The image is whole: shown, as other decoders do.
        {"IdatAfterStreamEnd", IdatAfterStreamEnd(), true, HEIGHT},
        {"ChunkLongerThanFile", ChunkLongerThanFile(), false, 0},
        {"TwoHeaders", TwoHeaders(), false, 0},
        {"DataBeforeHeader", DataBeforeHeader(), false, -1},
        {"NoiseAfterSignature", Noise(5000), false, -1},
        {"Good", good, true, HEIGHT},
    };
}

class PngBadInput : public testing::TestWithParam<BadCase>
{
};

TEST_P(PngBadInput, EndsCleanly)
{
    const BadCase &c = GetParam();
    GdcPng png;
    GMemDC surface;
    EXPECT_EQ(ReadThrough(png, c.bytes, surface), c.result);
    if (c.rowsStored < 0) {
        EXPECT_EQ(surface.X(), 0);  // nothing allocated
        // Without a surface there are no rows to index below.
        return;
    }
    // The size checks are fatal because the loops below index the surface by WIDTH and HEIGHT.
    ASSERT_EQ(surface.X(), WIDTH);
    ASSERT_EQ(surface.Y(), HEIGHT);
    for (int y = 0; y < c.rowsStored; ++y)
        for (int x = 0; x < WIDTH; ++x)
            ASSERT_EQ(surface[y][x], 10 * y + x) << x << "," << y;
    // This also covers the cases with a wrong check: all their rows can be inflated, yet the last
    // pixel must still be 255.
    if (c.rowsStored < HEIGHT) {  // what the data never reached stays filled
        EXPECT_EQ(surface[HEIGHT - 1][WIDTH - 1], 255);
    }
}

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores. The prefix makes this suite Files/PngBadInput, which lets the plain tests below use
// the name PngBadInput.
INSTANTIATE_TEST_SUITE_P(Files, PngBadInput, testing::ValuesIn(BadCases()),
                         [](const testing::TestParamInfo<BadCase> &info) { return std::string(info.param.name); });

TEST(PngBadInput, EveryCutOfAGoodFile)
{
    // Only the CRC of IEND may be missing: the image is whole by then.
    const std::vector<std::uint8_t> good = GoodFile();
    for (std::size_t size = 0; size < good.size(); ++size) {
        GdcPng png;
        GMemDC surface;
        // A file short of 1 to 4 bytes must load; one short of 5 has lost part of the IEND type
        // and must fail.
        ASSERT_EQ(ReadThrough(png, Cut(good, size), surface), size >= good.size() - 4) << size;
    }
}

TEST(PngBadInput, EveryCutOfAnInterlacedFile)
{
    PngImageSpec spec;
    spec.interlace = true;
    spec.colourType = 6;
    spec.depth = 16;
    const std::vector<std::uint8_t> good = WriteWithLibpng(spec, MakeSamples(spec));
    // Lengths go up in steps of 7. The bound stops at files short of at least 5 bytes, because
    // shorter cuts would touch only the CRC of IEND and count as whole.
    for (std::size_t size = 0; size + 4 < good.size(); size += 7) {
        GdcPng png;
        GMemDC surface;
        ASSERT_FALSE(ReadThrough(png, Cut(good, size), surface)) << size;
    }
}

// The bytes are a valid PNG and only the name says JPEG. The filter must refuse them and leave a
// message under errormsg that mentions JPEG.
TEST(PngBadInput, PngNamedAsJpegIsRefusedByTheJpegFilter)
{
    GdcJpeg jpeg;
    GMemDC surface;
    EXPECT_FALSE(ReadThrough(jpeg, GoodFile(), surface, "x.jpg"));
    std::string message;
    EXPECT_TRUE(jpeg.Props.Get("errormsg", message));
    EXPECT_NE(message.find("JPEG"), std::string::npos) << message;
}

TEST(PngBadInput, OversizedPaletteKeepsTheFirst256Entries)
{
    // 300 entries of 3 bytes, more than an 8-bit index can reach. BuildPng writes them as they
    // are, without checking the count.
    std::vector<std::uint8_t> palette(300 * 3);
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = std::uint8_t(i);
    GdcPng png;
    GMemDC surface;
    ASSERT_TRUE(ReadThrough(png, BuildPng(IhdrData(WIDTH, HEIGHT, 8, 3), Zlib(RawRows()), palette), surface));
    ASSERT_NE(surface.Palette(), nullptr);
    EXPECT_EQ(surface.Palette()->GetSize(), 256);
    // Entry 255 takes bytes 765 to 767, so its blue is byte 767, stored as 767 mod 256 = 255.
    EXPECT_EQ((*surface.Palette())[255]->b, std::uint8_t(767));
}

} // namespace
