// Lzw::Compress checked by giflib's decoder and Lzw::Decompress checked on
// strips written by libtiff's encoder, plus hand-built streams for the cases
// no encoder writes.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/TempDir.h"
#include "filters/Lzw.h"
#include "filters_gif/GifLib.h"
#include "filters_gif/RecordingMeter.h"
#include "zul/core/BytePipe.h"
#include "zul/core/GFile.h"
#include "zul/core/GFilter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Drain(BytePipe &pipe)
{
    Bytes bytes(std::size_t(pipe.Sizeof()));
    pipe.Pop(bytes.data(), std::int64_t(bytes.size()));
    return bytes;
}

Bytes Compress(const Bytes &input, GFilterMeter *meter = nullptr)
{
    BytePipe in, out;
    in.Push(input.data(), std::int64_t(input.size()));
    Lzw lzw;
    lzw.Meter = meter;
    EXPECT_TRUE(lzw.Compress(&out, &in));
    EXPECT_EQ(in.Sizeof(), 0);
    return Drain(out);
}

Bytes Decompress(const Bytes &stream, std::int64_t chunk)
{
    BytePipe in, out;
    in.Push(stream.data(), std::int64_t(stream.size()));
    Lzw lzw;
    lzw.SetBufferSize(chunk);
    EXPECT_TRUE(lzw.Decompress(&out, &in, nullptr));
    return Drain(out);
}

Bytes Random(std::size_t size, std::uint32_t seed)
{
    Bytes bytes(size);
    for (std::uint8_t &b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = std::uint8_t(seed >> 24);
    }
    return bytes;
}

// --- Compress, decoded by giflib -------------------------------------------

struct Memory
{
    const Bytes *bytes;
    std::size_t pos = 0;
};

int ReadMemory(GifFileType *gif, GifByteType *buffer, int size)
{
    auto *memory = static_cast<Memory *>(gif->UserData);
    const std::size_t take = std::min<std::size_t>(std::size_t(size), memory->bytes->size() - memory->pos);
    std::memcpy(buffer, memory->bytes->data() + memory->pos, take);
    memory->pos += take;
    return int(take);
}

// Wraps a GIF-order LZW stream of 8-bit codes into a GIF of the given rows
// and decodes it with giflib; empty when giflib refuses it.
Bytes GiflibDecode(const Bytes &stream, int width, int height)
{
    Bytes file = {'G', 'I', 'F', '8', '9', 'a', std::uint8_t(width), std::uint8_t(width >> 8),
                  std::uint8_t(height), std::uint8_t(height >> 8), 0xf7, 0, 0};
    file.resize(file.size() + 768);
    const Bytes descriptor = {0x2c, 0, 0, 0, 0, std::uint8_t(width), std::uint8_t(width >> 8),
                              std::uint8_t(height), std::uint8_t(height >> 8), 0, 8};
    file.insert(file.end(), descriptor.begin(), descriptor.end());
    for (std::size_t at = 0; at < stream.size(); at += 255) {
        const std::size_t count = std::min<std::size_t>(255, stream.size() - at);
        file.push_back(std::uint8_t(count));
        file.insert(file.end(), stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(at + count));
    }
    file.insert(file.end(), {0, 0x3b});
    Memory memory{&file};
    int error = 0;
    GifFileType *gif = DGifOpen(&memory, ReadMemory, &error);
    if (!gif)
        return {};
    Bytes pixels;
    if (DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1)
        pixels.assign(gif->SavedImages[0].RasterBits, gif->SavedImages[0].RasterBits + width * height);
    DGifCloseFile(gif, &error);
    return pixels;
}

// Bytes whose adjacent pairs are all different, so that the encoder writes
// exactly one code per byte: the greedy prefer-largest walk of the pairs.
Bytes DistinctPairs(std::size_t size)
{
    std::vector<bool> used(256 * 256);
    Bytes bytes = {0};
    while (bytes.size() < size) {
        int next = 255;
        while (used[std::size_t(bytes.back() * 256 + next)])
            --next;
        used[std::size_t(bytes.back() * 256 + next)] = true;
        bytes.push_back(std::uint8_t(next));
    }
    return bytes;
}

TEST(LzwCompress, EndsAtEveryWidthChangeAndAfterTheFullTable)
{
    // Code k after a clear code is written with 258 + k as the next free
    // code: the width grows after k = 253, 765 and 1789, and the table is
    // full at k = 3838, which sends a clear code and starts again at 9 bits.
    const Bytes input = DistinctPairs(8200);
    std::vector<std::size_t> lengths = {1, 2, 3};
    for (std::size_t boundary : {254, 766, 1790, 3838, 3839 + 254, 3839 + 3838})
        for (std::size_t n = boundary - 3; n <= boundary + 3; ++n)
            lengths.push_back(n);
    for (std::size_t n : lengths) {
        const Bytes prefix(input.begin(), input.begin() + std::ptrdiff_t(n));
        ASSERT_EQ(GiflibDecode(Compress(prefix), int(n), 1), prefix) << n << " bytes";
    }
    // One code per byte: 9 bits for the first 254 codes and so on.
    const std::size_t bits = 9 * (1 + 254) + 10 * 512 + 11 * 1024 + 12 * (2048 + 1);
    EXPECT_EQ(Compress(Bytes(input.begin(), input.begin() + 3839)).size(), (bits + 12 + 7) / 8);
}

TEST(LzwCompress, LongInputsDecodeInGiflib)
{
    const IndexedImage image = MakeImage(1000, 300, 8, 3);
    const Bytes equal(10000, 0x41);
    const Bytes random = Random(300000, 11);
    struct Case
    {
        const Bytes *input;
        int width;
    };
    for (const Case &c : {Case{&image.pixels, 1000}, Case{&equal, 100}, Case{&random, 1000}}) {
        const int height = int(c.input->size()) / c.width;
        EXPECT_EQ(GiflibDecode(Compress(*c.input), c.width, height), *c.input);
    }
    // A run of one byte makes each string one longer than the last.
    EXPECT_LT(Compress(equal).size(), 250u);
}

TEST(LzwCompress, EmptyInputIsClearAndEnd)
{
    EXPECT_EQ(Compress({}), (Bytes{0x00, 0x03, 0x02}));  // 256 then 257 in 9 bits, low bits first
}

TEST(LzwCompress, MissingPipesFail)
{
    BytePipe pipe;
    Lzw lzw;
    EXPECT_FALSE(lzw.Compress(nullptr, &pipe));
    EXPECT_FALSE(lzw.Compress(&pipe, nullptr));
}

TEST(LzwCompress, ReportsInputPositionsEveryThousandBytes)
{
    RecordingMeter meter;
    Compress(Random(5500, 3), &meter);
    EXPECT_EQ(meter.low, 0);
    EXPECT_EQ(meter.high, 5499);
    ASSERT_FALSE(meter.values.empty());
    for (int value : meter.values)
        EXPECT_TRUE(value % 1000 == 0 && value > 0 && value < 5500) << value;
}

// --- Decompress, on strips written by libtiff ------------------------------

// The raw LZW strip libtiff writes for bytes as one 8-bit grey strip.
Bytes LibtiffStrip(const TempDir &dir, const Bytes &bytes, int width)
{
    const std::string path = dir / "strip.tif";
    const int rows = int(bytes.size()) / width;
    TIFF *out = TIFFOpen(path.c_str(), "w");
    if (!out)
        return {};
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, rows);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rows);
    Bytes row(std::size_t(width), 0);
    for (int y = 0; y < rows; ++y) {
        std::memcpy(row.data(), bytes.data() + std::size_t(y) * std::size_t(width), row.size());
        TIFFWriteScanline(out, row.data(), std::uint32_t(y), 0);
    }
    TIFFClose(out);
    TIFF *in = TIFFOpen(path.c_str(), "r");
    if (!in)
        return {};
    Bytes strip(std::size_t(TIFFRawStripSize(in, 0)));
    TIFFReadRawStrip(in, 0, strip.data(), tmsize_t(strip.size()));
    TIFFClose(in);
    return strip;
}

TEST(LzwDecompress, LibtiffStripsDecodeExactly)
{
    TempDir dir;
    const IndexedImage image = MakeImage(640, 100, 8, 5);
    const Bytes cases[] = {Bytes{0x5a}, Bytes(10000, 0x41), Random(256 * 256, 9), image.pixels};
    for (const Bytes &bytes : cases) {
        const int width = bytes.size() % 256 == 0 ? 256 : int(bytes.size() < 640 ? bytes.size() : 100);
        const Bytes strip = LibtiffStrip(dir, bytes, width);
        ASSERT_FALSE(strip.empty());
        EXPECT_EQ(Decompress(strip, std::int64_t(strip.size())), bytes) << bytes.size() << " bytes";
    }
}

TEST(LzwDecompress, ReadsFromTheFileAtItsPositionOneChunkACall)
{
    TempDir dir;
    const Bytes first = Random(20000, 1), second(5000, 7);
    const Bytes a = LibtiffStrip(dir, first, 100), b = LibtiffStrip(dir, second, 100);
    std::string bytes = "junk";
    bytes.append(a.begin(), a.end());
    bytes.append(b.begin(), b.end());
    GFile file;
    ASSERT_TRUE(file.Open(dir.Write("strips", bytes), O_READ));
    ASSERT_EQ(file.Seek(4, 0), 4);
    Lzw lzw;  // one object for both strips, as the TIFF reader keeps it
    for (const auto &[strip, expected] : {std::pair{&a, &first}, std::pair{&b, &second}}) {
        BytePipe out;
        lzw.SetBufferSize(std::int64_t(strip->size()));
        ASSERT_TRUE(lzw.Decompress(&out, nullptr, &file));
        EXPECT_EQ(Drain(out), *expected);
    }
    BytePipe out;
    EXPECT_TRUE(lzw.Decompress(&out, nullptr, &file));  // the chunk size was used up
    EXPECT_EQ(out.Sizeof(), 0);
}

// Codes packed most significant bit first, each with its width.
Bytes PackMsb(const std::vector<std::pair<int, int>> &codes)
{
    Bytes bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (auto [code, width] : codes) {
        bits = bits << width | std::uint32_t(code);
        count += width;
        while (count >= 8) {
            bytes.push_back(std::uint8_t(bits >> (count - 8)));
            count -= 8;
        }
    }
    if (count > 0)
        bytes.push_back(std::uint8_t(bits << (8 - count)));
    return bytes;
}

TEST(LzwDecompress, HandBuiltStreams)
{
    struct Case
    {
        const char *what;
        std::vector<std::pair<int, int>> codes;
        std::string expected;
    };
    const Case cases[] = {
        {"one literal", {{256, 9}, {'A', 9}, {257, 9}}, "A"},
        {"a string followed by its own first byte", {{256, 9}, {'A', 9}, {258, 9}, {259, 9}, {257, 9}}, "AAAAAA"},
        {"defined strings", {{256, 9}, {'A', 9}, {'B', 9}, {258, 9}, {260, 9}, {257, 9}}, "ABABABA"},
        {"a code above the next one cuts the stream", {{256, 9}, {'A', 9}, {'B', 9}, {300, 9}, {'C', 9}}, "AB"},
        {"no clear code first", {{'A', 9}, {'B', 9}, {258, 9}, {257, 9}}, "ABAB"},
        {"clear codes in the middle", {{256, 9}, {'A', 9}, {256, 9}, {256, 9}, {'B', 9}, {258, 9}, {257, 9}}, "ABBB"},
        {"stream ends without an end code", {{256, 9}, {'x', 9}, {'y', 9}}, "xy"},
        {"only a clear code", {{256, 9}}, ""},
    };
    for (const Case &c : cases) {
        const Bytes stream = PackMsb(c.codes);
        EXPECT_EQ(Decompress(stream, std::int64_t(stream.size())), Bytes(c.expected.begin(), c.expected.end()))
            << c.what;
    }
}

TEST(LzwDecompress, WidthGrowsAt511And1023And2047AndTableResetsAt4095)
{
    // Literals only: every code after the first adds an entry, so the widths
    // change exactly where the decoder must read them, and at 4095 entries the
    // decoder starts again at 9 bits without a clear code.
    std::vector<std::pair<int, int>> codes = {{256, 9}};
    std::string expected;
    int width = 9, next = 258;
    bool first = true;
    for (int i = 0; i < 5000; ++i) {
        const int literal = (i * 7) % 251;
        codes.push_back({literal, width});
        expected.push_back(char(literal));
        if (first) {
            first = false;
            continue;
        }
        ++next;
        if (next == 511 || next == 1023 || next == 2047)
            ++width;
        if (next == 4095) {
            width = 9, next = 258;
            first = true;
        }
    }
    codes.push_back({257, width});
    const Bytes stream = PackMsb(codes);
    EXPECT_EQ(Decompress(stream, std::int64_t(stream.size())), Bytes(expected.begin(), expected.end()));
}

TEST(LzwDecompress, ChunkSizeLimitsTheInput)
{
    const Bytes stream = PackMsb({{256, 9}, {'A', 9}, {'B', 9}, {'C', 9}, {257, 9}});
    EXPECT_TRUE(Decompress(stream, 0).empty());
    EXPECT_EQ(Decompress(stream, 3), Bytes{'A'});  // 24 bits: clear, A, 6 bits of B
    EXPECT_EQ(Decompress(stream, 1 << 30), (Bytes{'A', 'B', 'C'}));  // more than the pipe holds
}

TEST(LzwDecompress, OutputLimitStopsAnExpandingStream)
{
    // Each code repeats the last string with one byte more: 100 codes of 9
    // bits give 5050 bytes, cut at the limit.
    std::vector<std::pair<int, int>> codes = {{256, 9}, {'z', 9}};
    for (int code = 258; code < 357; ++code)
        codes.push_back({code, 9});
    const Bytes stream = PackMsb(codes);
    EXPECT_EQ(Decompress(stream, std::int64_t(stream.size())), Bytes(5050, 'z'));
    BytePipe in, out;
    in.Push(stream.data(), std::int64_t(stream.size()));
    Lzw lzw;
    lzw.SetBufferSize(std::int64_t(stream.size()));
    lzw.SetOutputLimit(1000);
    EXPECT_TRUE(lzw.Decompress(&out, &in, nullptr));
    EXPECT_EQ(Drain(out), Bytes(1000, 'z'));
}

TEST(LzwDecompress, MissingArgumentsFail)
{
    BytePipe pipe;
    GFile file;
    Lzw lzw;
    EXPECT_FALSE(lzw.Decompress(nullptr, &pipe, &file));
    EXPECT_FALSE(lzw.Decompress(&pipe, nullptr, nullptr));
}

}  // namespace
