// GdcTiff pixel for pixel against libtiff, on files libtiff writes here and
// on hand-made files for what libtiff will not write, and on bad input.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <chrono>
#include <cstring>

#include <zlib.h>

#include "PeakHeap.h"
#include "filters/GdcTiff.h"
#include "filters_tiff_pcx_tga/TestImages.h"

namespace
{

// Checks what GdcTiff makes of TIFF files that come from two sources. For the first, a TiffCase
// describes a file: TestPixels makes its stored rows, WriteWithLibtiff writes them, ReadWith runs
// the filter, and ExpectSameAsLibtiff opens the same path again with libtiff to compare size, rows
// and palette. For the second, MakeTiff builds a file byte by byte from a list of Entry, and
// ReadTiff returns the filter's result, error text and surface. Cases are filled in by position,
// so the order of the members here matters to each list below.
struct TiffCase
{
    const char *name;
    int samples;  // 1 or 3
    // Counts for the photometric tag only with one sample, as WriteWithLibtiff tests for three
    // samples first.
    bool colourMap;
    bool bigEndian;
    std::uint16_t compression;
    bool predictor;
    // The last strip holds what is left: 41 rows at 8 a strip make five full strips and one of a
    // single row.
    std::uint32_t rowsPerStrip;
    // An odd width makes rows of small samples end inside a byte: 67 pixels of 1 bit take 9 bytes
    // with 5 bits spare, and of 2 bits 17 bytes with 2 bits spare.
    int width = 67;
    int height = 41;
    int bits = 8;  // per sample: 1, 2, 4, 8 or 16
    // Looked at only for one sample without a colour map.
    bool whiteIsZero = false;
};

// Rounds up because each stored row starts on a new byte: 67 one-bit pixels give (67 + 7) / 8 = 9.
// The width is widened first, so the product is not worked out in int.
std::size_t StoredRowBytes(const TiffCase &c) { return (std::size_t(c.width) * c.samples * c.bits + 7) / 8; }

// Smooth ramps (which predictor 2 and LZW like) beside noise (which fills
// the LZW table and makes it start again).
Bytes TestPixels(const TiffCase &c)
{
    Bytes pixels;
    // A fixed start value gives the same pixels on every run, so a failing row can be reproduced.
    std::uint32_t noise = 12345;
    const int rowBytes = int(StoredRowBytes(c));
    for (int y = 0; y < c.height; ++y)
    {
        for (int x = 0; x < rowBytes; ++x)
        {
            // Unsigned arithmetic wraps here by definition. The byte is taken from bits 16 to 23,
            // since the low bits of such a generator repeat after a short period.
            noise = noise * 1103515245 + 12345;
            pixels.push_back(x < rowBytes / 3 ? std::uint8_t(x + y * 3) : std::uint8_t(noise >> 16));
        }
    }
    return pixels;
}

// pixels must hold StoredRowBytes(c) bytes for each of c.height rows, with 16-bit samples in this
// machine's order. The ASSERT macros need a void function and leave only this one, so the caller
// carries on after a failure here.
void WriteWithLibtiff(const std::string &path, const TiffCase &c, const Bytes &pixels)
{
    // The letters b and l force the byte order of the file, whatever the machine, so both orders
    // are tested everywhere.
    TIFF *tif = TIFFOpen(path.c_str(), c.bigEndian ? "wb" : "wl");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(c.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(c.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, c.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, c.samples);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 c.samples == 3 ? PHOTOMETRIC_RGB
                 : c.colourMap  ? PHOTOMETRIC_PALETTE
                 : c.whiteIsZero ? PHOTOMETRIC_MINISWHITE
                                 : PHOTOMETRIC_MINISBLACK);
    // Must come before the predictor: libtiff knows that tag only once a codec that uses it, such
    // as LZW or Deflate, has been chosen.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, c.compression);
    if (c.predictor)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, c.rowsPerStrip);
    // Three curves of 256 values each, red, green and blue, all different so that swapped channels
    // show. Red and green repeat a byte in both halves (128 * 257 is 0x8080), while blue has 0x3F
    // as its low byte, so entry 1 is 0x073F and must come out as 7. With fewer than 8 bits libtiff
    // takes just the first 1 << bits of each.
    std::vector<std::uint16_t> map(3 * 256);
    for (int i = 0; i < 256; ++i)
    {
        map[i] = std::uint16_t(i * 257);
        map[256 + i] = std::uint16_t((255 - i) * 257);
        map[512 + i] = std::uint16_t((i * 7 % 256) << 8 | 0x3F);
    }
    if (c.colourMap)
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    // Rows go through a copy because libtiff may difference or byte-swap the buffer it is given in
    // place. The caller's pixels stay as they were and can be written again to another file.
    Bytes row(StoredRowBytes(c));
    for (int y = 0; y < c.height; ++y)
    {
        std::memcpy(row.data(), pixels.data() + row.size() * y, row.size());
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0), 1);
    }
    // Closing writes out the last strip and the directory, so the file can be read only after
    // this.
    TIFFClose(tif);
}

// A row as libtiff decodes it (16-bit samples in this machine's order) as
// the surface must hold it: high bytes of 16-bit samples, one byte for each
// sample of fewer bits, blue, green, red.
Bytes ExpectedRow(const std::uint8_t *row, std::uint32_t width, int samples, int bits)
{
    // One byte for each sample whatever its stored size, so a row of 67 RGB pixels gives 201 bytes
    // from 8-bit and from 16-bit data.
    Bytes out(std::size_t(width) * samples);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        if (bits == 16)
        {
            // Copied rather than read through a cast pointer, as the row need not be aligned for
            // 16-bit access. A sample of 0x1234 gives 0x12, cut off and not rounded.
            std::uint16_t value;
            std::memcpy(&value, row + 2 * i, 2);
            out[i] = std::uint8_t(value >> 8);
        }
        else
        {
            // Samples are packed from the top bit down. With 2 bits, sample 5 starts at bit 10,
            // which is bit 2 of byte 1, so that byte is shifted right by 8 - 2 - 2 = 4 and masked
            // with 3. With 8 bits the shift is 0 and the mask 255.
            const std::size_t bit = i * std::size_t(bits);
            out[i] = std::uint8_t(row[bit / 8] >> (8 - bits - int(bit % 8)) & ((1 << bits) - 1));
        }
    }
    for (std::size_t i = 0; samples == 3 && i < out.size(); i += 3)
        std::swap(out[i], out[i + 2]);
    return out;
}

// Images of fewer than 8 bits without a colour map get a grey ramp.
void ExpectPalette(TIFF *tif, const GSurface &surface, int bits)
{
    // libtiff owns the arrays these will point to, and they last only while tif is open, so this
    // check has to run before TIFFClose.
    std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    const GdcPalette *palette = surface.Palette();
    if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue))
    {
        ASSERT_NE(palette, nullptr);
        // The palette has exactly as many colours as the sample can express, 16 for 4 bits, and
        // each colour keeps the high byte of the 16-bit map value.
        ASSERT_EQ(palette->GetSize(), 1 << bits);
        for (int i = 0; i < 1 << bits; ++i)
            ASSERT_EQ(palette->Colour24(i), Rgb24(red[i] >> 8, green[i] >> 8, blue[i] >> 8)) << i;
        return;
    }
    // Without a map, 8-bit and 16-bit grey and RGB surfaces carry no palette at all.
    if (bits >= 8)
    {
        EXPECT_EQ(surface.Palette(), nullptr);
        return;
    }
    std::uint16_t photometric = 0;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    ASSERT_NE(palette, nullptr);
    const int top = (1 << bits) - 1;
    ASSERT_EQ(palette->GetSize(), top + 1);
    for (int i = 0; i <= top; ++i)
    {
        // Spreads the levels over 0 to 255: 2 bits give 0, 85, 170 and 255, and 4 bits go up in
        // steps of 17. When white is zero the ramp runs the other way, so the stored values
        // themselves stay unchanged in the surface.
        const int level = 255 * (photometric == PHOTOMETRIC_MINISWHITE ? top - i : i) / top;
        EXPECT_EQ(palette->Colour24(i), Rgb24(level, level, level)) << i;
    }
}

// Every row libtiff decodes, strip by strip, must be in the surface.
void ExpectSameAsLibtiff(const std::string &path, const GSurface &surface)
{
    TIFF *tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    std::uint32_t width = 0, height = 0;
    // The Defaulted calls below fill in 1 for a tag the file lacks, which the hand-made grey files
    // need because they have no samples-per-pixel entry.
    std::uint16_t samples = 1, bits = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    ASSERT_EQ(surface.X(), int(width));
    ASSERT_EQ(surface.Y(), int(height));
    // The depth follows the number of samples, not their size: 1-bit and 16-bit grey both give an
    // 8-bit surface, and 16-bit RGB gives 24.
    ASSERT_EQ(surface.GetBits(), samples == 3 ? 24 : 8);
    std::size_t rowBytes = (std::size_t(width) * samples * bits + 7) / 8;
    std::uint32_t y = 0;
    // Large enough for a full strip, and used again for each strip.
    Bytes strip(std::size_t(TIFFStripSize(tif)));
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
    {
        // got is the number of bytes decoded, less than the buffer for a short last strip. Rows
        // are counted from it, while y runs on from strip to strip.
        tmsize_t got = TIFFReadEncodedStrip(tif, s, strip.data(), tmsize_t(strip.size()));
        ASSERT_GT(got, 0);
        for (std::size_t at = 0; at + rowBytes <= std::size_t(got) && y < height; at += rowBytes, ++y)
        {
            Bytes expected = ExpectedRow(strip.data() + at, width, samples, bits);
            // Compares the pixels only, as expected.size() leaves out whatever padding a surface
            // row may have after them.
            ASSERT_EQ(Bytes(surface[int(y)], surface[int(y)] + expected.size()), expected) << "row " << y;
        }
    }
    // Without this, strips that decoded too few rows would pass with the rest of the surface never
    // compared.
    EXPECT_EQ(y, height);
    ExpectPalette(tif, surface, bits);
    TIFFClose(tif);
}

class TiffFromLibtiff : public ::testing::TestWithParam<TiffCase>
{
};

// The case name goes into the file name, so each case has its own file. ok is asserted before the
// surface is dereferenced.
TEST_P(TiffFromLibtiff, MatchesLibtiffPixelForPixel)
{
    const TiffCase &c = GetParam();
    std::string path = ScratchPath(std::string("libtiff_") + c.name + ".tif");
    WriteWithLibtiff(path, c, TestPixels(c));
    GdcTiff filter;
    bool ok = false;
    auto surface = ReadWith(filter, path, ok);
    ASSERT_TRUE(ok);
    ExpectSameAsLibtiff(path, *surface);
}

// Larger than any height used here, so the whole image falls into one strip.
constexpr std::uint32_t kOneStrip = 0xFFFFFFFF;

// The numbers after the strip height are width, height and bits, then the white-is-zero flag. The
// 613 x 301 images hold 553539 bytes, enough to fill the 4096-entry LZW table many times within
// one strip. The last argument turns each name into a test name, so names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Tiff, TiffFromLibtiff,
    ::testing::Values(TiffCase{"grey_none_le", 1, false, false, COMPRESSION_NONE, false, 8},
                      TiffCase{"grey_none_be", 1, false, true, COMPRESSION_NONE, false, 8},
                      TiffCase{"map_none_le_onestrip", 1, true, false, COMPRESSION_NONE, false, kOneStrip},
                      TiffCase{"map_lzw_be", 1, true, true, COMPRESSION_LZW, false, 5},
                      TiffCase{"map_packbits_be_onestrip", 1, true, true, COMPRESSION_PACKBITS, false, kOneStrip},
                      TiffCase{"grey_lzw_le", 1, false, false, COMPRESSION_LZW, false, 7},
                      TiffCase{"grey_lzw_predictor_be", 1, false, true, COMPRESSION_LZW, true, 7},
                      TiffCase{"grey_packbits_le", 1, false, false, COMPRESSION_PACKBITS, false, 3},
                      TiffCase{"rgb_none_le", 3, false, false, COMPRESSION_NONE, false, 4},
                      TiffCase{"rgb_none_be_onestrip", 3, false, true, COMPRESSION_NONE, false, kOneStrip},
                      TiffCase{"rgb_lzw_le", 3, false, false, COMPRESSION_LZW, false, 9},
                      TiffCase{"rgb_lzw_predictor_le_onestrip", 3, false, false, COMPRESSION_LZW, true, kOneStrip},
                      TiffCase{"rgb_lzw_predictor_be", 3, false, true, COMPRESSION_LZW, true, 16},
                      TiffCase{"rgb_packbits_be", 3, false, true, COMPRESSION_PACKBITS, false, 6},
                      TiffCase{"rgb_lzw_large_onestrip", 3, false, false, COMPRESSION_LZW, false, kOneStrip, 613, 301},
                      TiffCase{"rgb_lzw_large_be", 3, false, true, COMPRESSION_LZW, true, 40, 613, 301},
                      TiffCase{"rgb_deflate_predictor_le", 3, false, false, COMPRESSION_ADOBE_DEFLATE, true, 9},
                      TiffCase{"grey_olddeflate_be_onestrip", 1, false, true, COMPRESSION_DEFLATE, false, kOneStrip},
                      TiffCase{"grey16_none_le", 1, false, false, COMPRESSION_NONE, false, 8, 67, 41, 16},
                      TiffCase{"grey16_lzw_predictor_be", 1, false, true, COMPRESSION_LZW, true, 7, 67, 41, 16},
                      TiffCase{"rgb16_none_be", 3, false, true, COMPRESSION_NONE, false, 5, 67, 41, 16},
                      TiffCase{"rgb16_deflate_predictor_le", 3, false, false, COMPRESSION_ADOBE_DEFLATE, true, 6,
                               67, 41, 16},
                      TiffCase{"rgb16_lzw_predictor_be", 3, false, true, COMPRESSION_LZW, true, 11, 67, 41, 16},
                      TiffCase{"bilevel_white_none_le", 1, false, false, COMPRESSION_NONE, false, 8, 67, 41, 1, true},
                      TiffCase{"bilevel_packbits_be", 1, false, true, COMPRESSION_PACKBITS, false, 5, 67, 41, 1},
                      TiffCase{"bilevel_lzw_le_onestrip", 1, false, false, COMPRESSION_LZW, false, kOneStrip, 301,
                               97, 1},
                      TiffCase{"grey2_lzw_be", 1, false, true, COMPRESSION_LZW, false, 6, 67, 41, 2},
                      TiffCase{"grey4_deflate_le", 1, false, false, COMPRESSION_ADOBE_DEFLATE, false, 7, 67, 41, 4},
                      TiffCase{"grey4_white_none_be", 1, false, true, COMPRESSION_NONE, false, 7, 67, 41, 4, true},
                      TiffCase{"map4_none_le", 1, true, false, COMPRESSION_NONE, false, 9, 67, 41, 4},
                      TiffCase{"map1_packbits_le", 1, true, false, COMPRESSION_PACKBITS, false, 9, 67, 41, 1},
                      TiffCase{"map2_deflate_be", 1, true, true, COMPRESSION_ADOBE_DEFLATE, false, 4, 67, 41, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// Compares two results of the filter with each other instead of with libtiff: the same pixels
// stored plainly, and differenced and packed, must give equal rows.
TEST(Tiff, LzwWithPredictorGivesTheUncompressedPixels)
{
    TiffCase plain{"plain", 3, false, false, COMPRESSION_NONE, false, 8};
    TiffCase packed{"packed", 3, false, false, COMPRESSION_LZW, true, 8};
    Bytes pixels = TestPixels(plain);
    std::string plainPath = ScratchPath("predictor_plain.tif");
    std::string packedPath = ScratchPath("predictor_packed.tif");
    WriteWithLibtiff(plainPath, plain, pixels);
    WriteWithLibtiff(packedPath, packed, pixels);
    GdcTiff a, b;
    bool okA = false, okB = false;
    auto surfaceA = ReadWith(a, plainPath, okA);
    auto surfaceB = ReadWith(b, packedPath, okB);
    ASSERT_TRUE(okA && okB);
    for (int y = 0; y < surfaceA->Y(); ++y)
        ASSERT_EQ(std::memcmp((*surfaceA)[y], (*surfaceB)[y], std::size_t(surfaceA->X() * 3)), 0) << y;
}

// A strip is decoded into the rows it fills and never held whole: reading
// takes the surface and a few megabytes, whatever the layout. (The rule for
// every filter is at most twice the surface plus 64 MB.)
TEST(Tiff, MemoryStaysNearTheSurface)
{
    if (!PeakHeap::Available())
        GTEST_SKIP() << "allocations are counted in sanitizer builds";
    constexpr std::int64_t kMB = 1024 * 1024;
    // Each image is a single strip, so its decoded size is that of the image: 48 MB, 24 MB and 16
    // MB. The 16-bit one decodes to twice the 12 MB its surface needs.
    for (TiffCase c : {TiffCase{"rgb_lzw_4096_onestrip", 3, false, false, COMPRESSION_LZW, false, kOneStrip, 4096, 4096},
                       TiffCase{"rgb16_deflate_2048_onestrip", 3, false, true, COMPRESSION_ADOBE_DEFLATE, true,
                                kOneStrip, 2048, 2048, 16},
                       TiffCase{"grey_packbits_4096_onestrip", 1, false, false, COMPRESSION_PACKBITS, false, kOneStrip,
                                4096, 4096}})
    {
        SCOPED_TRACE(c.name);
        // Smooth rows, which compress as well as the scans of a flat page.
        Bytes pixels(StoredRowBytes(c) * std::size_t(c.height));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = std::uint8_t(i / 4096 + i % 7);
        const std::string path = ScratchPath(std::string("memory_") + c.name + ".tif");
        WriteWithLibtiff(path, c, pixels);
        // Lets go of the stored rows, up to 48 MB, before the read is measured.
        pixels = Bytes();
        GdcTiff filter;
        std::unique_ptr<GMemDC> surface;
        bool ok = false;
        // The surface is assigned to a variable outside the lambda, so it is still alive when the
        // measuring ends and can be asked for its size.
        const std::int64_t peak = PeakHeap::Of([&] { surface = ReadWith(filter, path, ok); });
        ASSERT_TRUE(ok);
        const std::int64_t surfaceBytes = std::int64_t(surface->GetRowStep()) * surface->Y();
        // For the first image the limit is 48 + 16 = 64 MB, while holding its decoded strip beside
        // the surface would take 96 MB.
        EXPECT_LE(peak, surfaceBytes + 16 * kMB);
        EXPECT_LE(peak, 2 * surfaceBytes + 64 * kMB);
    }
}

// A hand-made TIFF: each entry's values, in the chosen byte order, inline
// or after the pixel data; the pixel data starts at offset 8.
struct Entry
{
    std::uint16_t tag;
    std::uint16_t type;
    // Kept as 32-bit numbers whatever the type; Put writes only the low bytes that the type has
    // room for.
    std::vector<std::uint32_t> values;
    // Any other number is written as it stands, so a directory can claim far more values than the
    // file holds.
    std::uint32_t count = 0;  // 0: the number of values
};

// TIFF type 3 is SHORT and 4 is LONG; other types count as single bytes.
int TypeBytes(std::uint16_t type) { return type == 3 ? 2 : type == 4 ? 4 : 1; }

// Overwrites bytes that exist and grows the file when the value reaches past its end, so it serves
// both to append and to patch. In two bytes, 42 becomes 0, 42 in big-endian order and 42, 0 in
// little-endian.
void Put(Bytes &out, std::size_t at, std::uint32_t value, int size, bool bigEndian)
{
    if (out.size() < at + std::size_t(size))
        out.resize(at + std::size_t(size));
    for (int i = 0; i < size; ++i)
        out[at + std::size_t(i)] = std::uint8_t(value >> 8 * (bigEndian ? size - 1 - i : i));
}

// The order is header, pixels, long values, directory. Since pixels follow the 8-byte header
// directly, a strip offset of 8 is right for any image, and the directory's own offset can be
// filled in only once the rest is laid down.
Bytes MakeTiff(const std::vector<Entry> &entries, const Bytes &pixels, bool bigEndian = false)
{
    Bytes file{std::uint8_t(bigEndian ? 'M' : 'I'), std::uint8_t(bigEndian ? 'M' : 'I')};
    Put(file, 2, 42, 2, bigEndian);
    file.resize(8);
    file.insert(file.end(), pixels.begin(), pixels.end());
    // Gets one offset for each entry, even for those stored inline, so that it can be indexed like
    // entries.
    std::vector<std::uint32_t> valueOffsets;
    for (const Entry &e : entries)
    {
        int size = TypeBytes(e.type);
        valueOffsets.push_back(std::uint32_t(file.size()));
        // The value word has four bytes: two SHORTs still fit in it, while three take 6 bytes and
        // go out of line.
        if (e.values.size() * std::size_t(size) > 4)
        {
            for (std::uint32_t v : e.values)
                Put(file, file.size(), v, size, bigEndian);
        }
    }
    // TIFF wants the directory to start at an even offset.
    if (file.size() % 2)
        file.push_back(0);
    // Has to run before the directory is appended, while the file's size is still the place where
    // the directory will start.
    Put(file, 4, std::uint32_t(file.size()), 4, bigEndian);
    std::size_t at = file.size();
    Put(file, at, std::uint32_t(entries.size()), 2, bigEndian);
    at += 2;
    for (std::size_t i = 0; i < entries.size(); ++i, at += 12)
    {
        const Entry &e = entries[i];
        int size = TypeBytes(e.type);
        Put(file, at, e.tag, 2, bigEndian);
        Put(file, at + 2, e.type, 2, bigEndian);
        Put(file, at + 4, e.count ? e.count : std::uint32_t(e.values.size()), 4, bigEndian);
        // Clears the whole value word first, since inline values fill it from the left. A
        // big-endian SHORT of 8 then reads 00 08 00 00.
        Put(file, at + 8, 0, 4, bigEndian);
        if (e.values.size() * std::size_t(size) > 4)
            Put(file, at + 8, valueOffsets[i], 4, bigEndian);
        for (std::size_t v = 0; v < e.values.size() && e.values.size() * std::size_t(size) <= 4; ++v)
            Put(file, at + 8 + v * std::size_t(size), e.values[v], size, bigEndian);
    }
    // No further directory follows. These are the last four bytes of the file, and the looping
    // case further down relies on that to patch them.
    Put(file, at, 0, 4, bigEndian);
    return file;
}

// An 8-bit grey image of width x height whose one strip is pixels.
std::vector<Entry> GreyEntries(int width, int height, std::uint32_t compression, std::uint32_t stripBytes,
                               std::uint32_t rowsPerStrip = 0xFFFFFFFF)
{
    // Tags go in ascending order with the width first, and a test below drops the width by
    // skipping the first entry. The strip offset of 8 is where MakeTiff puts the pixels.
    return {Entry{256, 3, {std::uint32_t(width)}},  Entry{257, 3, {std::uint32_t(height)}},
            Entry{258, 3, {8}},                     Entry{259, 3, {compression}},
            Entry{262, 3, {1}},                     Entry{273, 4, {8}},
            Entry{278, 4, {rowsPerStrip}},          Entry{279, 4, {stripBytes}}};
}

struct ReadResult
{
    bool ok = false;
    std::string error;
    std::unique_ptr<GMemDC> surface;
};

// The filter ends with this call, so its error text is copied into the result before returning.
ReadResult ReadTiff(const std::string &name, const Bytes &file)
{
    GdcTiff filter;
    ReadResult result;
    result.surface = ReadBytes(filter, name, file, result.ok);
    filter.Props.Get("Error", result.error);
    return result;
}

// PackBits runs and literals that reach past a row carry into the next,
// as libtiff decodes a strip; runs of 128 and literals of 128 are exact.
TEST(Tiff, PackBitsMatchesLibtiffAcrossRows)
{
    // A code of 127 announces 128 literal bytes, the longest literal there is, so the array is one
    // byte longer.
    Bytes literal128(129, 0);
    literal128[0] = 127;
    for (int i = 1; i <= 128; ++i)
        literal128[std::size_t(i)] = std::uint8_t(i * 3);
    struct Case
    {
        const char *name;
        int width;
        int height;
        Bytes data;
    };
    // A code n above 128 repeats the next byte 257 - n times: 0xF9 gives 8 copies, filling both
    // rows of 4, 0xFD gives 4 and 0x81 gives 128. A code below 128 is followed by n + 1 literals,
    // so 0x07 brings 8. The code 0x80 does nothing. The last case puts 128 copies and 128 literals
    // into one row of 256.
    for (const Case &c : {Case{"run across rows", 4, 2, {0xF9, 0x05}},
                          Case{"literal across rows", 4, 2, {0x07, 1, 2, 3, 4, 5, 6, 7, 8}},
                          Case{"no-op code", 4, 1, {0x80, 0xFD, 0x09}},
                          Case{"runs and literals of 128", 256, 1, [&] {
                               Bytes d{0x81, 0x2A};
                               d.insert(d.end(), literal128.begin(), literal128.end());
                               return d;
                           }()}})
    {
        SCOPED_TRACE(c.name);
        Bytes file = MakeTiff(GreyEntries(c.width, c.height, 32773, std::uint32_t(c.data.size())), c.data);
        ReadResult result = ReadTiff("packbits.tif", file);
        ASSERT_TRUE(result.ok);
        // The file ReadTiff was given is still at this path, so libtiff decodes the very same
        // bytes.
        ExpectSameAsLibtiff(ScratchPath("packbits.tif"), *result.surface);
    }
}

TEST(Tiff, RowsPerStripLargestValueReadsTheWholeImageFromTheFirstStrip)
{
    Bytes pixels(6 * 5);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i * 7);
    // The strip height is 0xFFFFFFFF by default. A strip count rounded up in 32 bits would wrap: 5
    // + 0xFFFFFFFF - 1 gives 3, and dividing that by the strip height gives no strips at all.
    ReadResult result = ReadTiff("onestrip.tif", MakeTiff(GreyEntries(6, 5, 1, 30), pixels));
    ASSERT_TRUE(result.ok);
    // The last row starts at byte 4 * 6 = 24, so it is right only if the strip was read to its
    // end.
    EXPECT_EQ(Bytes((*result.surface)[4], (*result.surface)[4] + 6), Bytes(pixels.begin() + 24, pixels.end()));
    EXPECT_EQ(result.surface->Palette(), nullptr);
}

// Values stored big-endian in the value word or out of line, SHORT and LONG.
TEST(Tiff, BigEndianValuesInlineAndOutOfLine)
{
    Bytes pixels(3 * 4 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(100 + i);
    // Rows take 9 bytes, so the two strips of two rows hold 18 bytes each and start at 8 and 26.
    // The three sample sizes and the two LONG offsets go out of line, while the two SHORT byte
    // counts just fit inline. There is no samples-per-pixel entry, so the number of sample sizes
    // is what tells that this is RGB.
    std::vector<Entry> entries{Entry{256, 4, {3}},       Entry{257, 3, {4}},          Entry{258, 3, {8, 8, 8}},
                               Entry{259, 3, {1}},       Entry{273, 4, {8, 8 + 18}},  Entry{278, 3, {2}},
                               Entry{279, 3, {18, 18}}};
    ReadResult result = ReadTiff("be_values.tif", MakeTiff(entries, pixels, true));
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.surface->X(), 3);
    ASSERT_EQ(result.surface->Y(), 4);
    EXPECT_EQ(result.surface->Get24(0, 0), Rgb24(100, 101, 102));
    // Pixel 2 of row 3 starts at byte 3 * 9 + 2 * 3 = 33, in the second strip, hence 133.
    EXPECT_EQ(result.surface->Get24(2, 3), Rgb24(133, 134, 135));
}

TEST(Tiff, UnsupportedImagesLeaveTheirReason)
{
    Bytes pixels(64, 0);
    // Starts from a readable 8 x 8 grey image and changes one entry, so the refusal can come only
    // from that entry.
    auto with = [&](std::uint16_t tag, std::uint16_t type, std::vector<std::uint32_t> values) {
        std::vector<Entry> entries = GreyEntries(8, 8, 1, 64);
        for (Entry &e : entries)
        {
            if (e.tag == tag)
                e = Entry{tag, type, values};
        }
        return MakeTiff(entries, pixels);
    };
    struct Case
    {
        const char *name;
        Bytes file;
        const char *error;
    };
    // The depth in the message is the sum over the samples: 8 + 8 + 16 is reported as 32 and three
    // times 4 as 12. Grey with alpha is refused as 16 bits although a single 16-bit sample can be
    // read, so the sum alone does not decide. The texts are compared exactly, line ends included.
    for (const Case &c :
         {Case{"12-bit", with(258, 3, {12}), "Image currently doesn't support 12 bit TIFF files"},
          Case{"32-bit samples", with(258, 3, {32}), "Image currently doesn't support 32 bit TIFF files"},
          Case{"grey and alpha", with(258, 3, {8, 8}), "Image currently doesn't support 16 bit TIFF files"},
          Case{"RGBA", with(258, 3, {8, 8, 8, 8}), "Image currently doesn't support 32 bit TIFF files"},
          Case{"16-bit RGBA", with(258, 3, {16, 16, 16, 16}), "Image currently doesn't support 64 bit TIFF files"},
          Case{"mixed sample sizes", with(258, 3, {8, 8, 16}), "Image currently doesn't support 32 bit TIFF files"},
          Case{"4-bit RGB", with(258, 3, {4, 4, 4}), "Image currently doesn't support 12 bit TIFF files"},
          Case{"modified huffman", with(259, 3, {2}),
               "This image uses a modified huffman compression,\r\nImage does not support this.\r\n"},
          Case{"CCITT group 3", with(259, 3, {3}), "This image uses an unknown compression method: 3"},
          Case{"JPEG", with(259, 3, {7}), "This image uses an unknown compression method: 7"}})
    {
        SCOPED_TRACE(c.name);
        ReadResult result = ReadTiff("unsupported.tif", c.file);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error, c.error);
    }
}

TEST(Tiff, BadInputGivesFalseOrAPartialImage)
{
    Bytes pixels(64, 0x55);
    // A readable file of 174 bytes: 8 of header, 64 of pixels, then at 72 the directory with its
    // count, eight entries of 12 bytes and the closing offset. The cases below are this file with
    // one thing changed, or are built from similar entries.
    Bytes good = MakeTiff(GreyEntries(8, 8, 1, 64), pixels);
    auto withEntries = [&](std::vector<Entry> entries, const Bytes &data) { return MakeTiff(entries, data); };
    auto without = [](std::vector<Entry> entries, std::uint16_t tag) {
        std::erase_if(entries, [tag](const Entry &e) { return e.tag == tag; });
        return entries;
    };
    auto replace = [](std::vector<Entry> entries, Entry replacement) {
        for (Entry &e : entries)
        {
            if (e.tag == replacement.tag)
                e = replacement;
        }
        return entries;
    };
    std::vector<Entry> grey = GreyEntries(8, 8, 1, 64);
    Bytes noDirectory = good;
    Put(noDirectory, 4, 0, 4, false);
    Bytes directoryPastEnd = good;
    // So near the top of the 32-bit range that adding 256 to it wraps to 0, which a bounds check
    // done in 32 bits would let through.
    Put(directoryPastEnd, 4, 0xFFFFFF00, 4, false);
    Bytes noVersion = good;
    noVersion[2] = 43;
    Bytes countHuge = good;
    // The two low bytes of the directory offset are enough to find the entry count, as the file is
    // far shorter than 64 KB. The eight real entries still come first, so the image is expected to
    // be read.
    Put(countHuge, (countHuge[4] | countHuge[5] << 8), 0xFFFF, 2, false);
    Bytes loop = good;  // the next directory is the first one again
    Put(loop, loop.size() - 4, loop[4] | loop[5] << 8, 4, false);
    // Each of the two strip arrays claims 1073741823 values, almost 4 GB, in a file of under 200
    // bytes.
    Bytes manyStrips = withEntries(replace(replace(GreyEntries(8, 8, 5, 64, 0), Entry{273, 4, {8}, 0x3FFFFFFF}),
                                           Entry{279, 4, {64}, 0x3FFFFFFF}),
                                   pixels);
    // The image has one row, so one strip is all it needs, yet 5000 are listed, each starting at 0
    // and claiming more bytes than the file has. Working through them all would mean 5000 passes
    // over about 45 KB.
    std::vector<Entry> sharedStrips = GreyEntries(8, 1, 5, 0, 1);
    sharedStrips = replace(sharedStrips, Entry{273, 4, std::vector<std::uint32_t>(5000, 0)});
    sharedStrips = replace(sharedStrips, Entry{279, 4, std::vector<std::uint32_t>(5000, 100000)});
    Bytes lzwGarbage(5000);
    for (std::size_t i = 0; i < lzwGarbage.size(); ++i)
        lzwGarbage[i] = std::uint8_t(i * 2654435761u >> 13);

    // 80000 clear codes: input to work through that gives no pixels.
    Bytes clearCodes;
    // Packs 9-bit codes of 256 with the top bit first, so the bytes start 0x80, 0x40, 0x20. held
    // counts the bits not yet written, at most 7 between codes and 16 after adding one, so the 20
    // bits kept by the mask are enough. 80000 codes make exactly 90000 bytes with no bits left
    // over.
    std::uint32_t bits = 0;
    for (int i = 0, held = 0; i < 80000; ++i)
    {
        bits = (bits << 9 | 256) & 0xFFFFF;
        for (held += 9; held >= 8; held -= 8)
            clearCodes.push_back(std::uint8_t(bits >> (held - 8)));
    }
    // Ten megabytes of zeros deflated into a few kilobytes, for an 8 x 8 image.
    Bytes zeros(10 << 20), bomb(compressBound(uLong(zeros.size())));
    // Holds the room in the buffer before the call and the packed length after it, which is why
    // the buffer is cut to it afterwards.
    uLongf bombSize = uLongf(bomb.size());
    compress2(bomb.data(), &bombSize, zeros.data(), uLong(zeros.size()), 9);
    bomb.resize(bombSize);
    zeros = Bytes();

    // Built twice: the first build gives the size of the file, which a changed offset does not
    // alter. The strip then starts at 174 - 20 = 154, so only 20 of its 64 bytes exist.
    Bytes cutShort = MakeTiff(grey, pixels);
    cutShort = MakeTiff(replace(grey, Entry{273, 4, {std::uint32_t(cutShort.size() - 20)}}), pixels);

    struct Case
    {
        const char *name;
        Bytes file;
        // True also stands for an image that is only partly filled; the pixels themselves are not
        // compared.
        bool ok;
    };
    // Several numbers sit on an edge. 0xFFFFFFFF turns into -1 as an int, while 0x7FFFFFFF fits
    // but its square does not. A count of 0x40000000 LONGs is 2 to the power 32 bytes, which is 0
    // in 32 bits. The first 40 bytes of the good file have a proper header, but it points to a
    // directory at 72. Damaged data in a small image still gives true, while huge dimensions
    // backed by 64 bytes give false.
    for (const Case &c :
         {Case{"empty", {}, false},
          Case{"header only", Bytes(good.begin(), good.begin() + 4), false},
          Case{"no 42", noVersion, false},
          Case{"directory offset 0", noDirectory, false},
          Case{"directory past the end", directoryPastEnd, false},
          Case{"entry count 65535", countHuge, true},
          Case{"directory loops to itself", loop, true},
          Case{"width missing", withEntries(std::vector<Entry>(grey.begin() + 1, grey.end()), pixels), false},
          Case{"strip offsets missing", withEntries(without(grey, 273), pixels), false},
          Case{"compression missing", withEntries(without(grey, 259), pixels), false},
          Case{"zero width", withEntries(replace(grey, Entry{256, 3, {0}}), pixels), false},
          Case{"largest LONG sizes", withEntries(replace(replace(grey, Entry{256, 4, {0xFFFFFFFF}}),
                                                         Entry{257, 4, {0xFFFFFFFF}}), pixels), false},
          Case{"sizes just inside int", withEntries(replace(replace(grey, Entry{256, 4, {0x7FFFFFFF}}),
                                                            Entry{257, 4, {0x7FFFFFFF}}), pixels), false},
          Case{"16000 square LZW in 64 bytes", withEntries(replace(replace(replace(grey, Entry{256, 3, {16000}}),
                                                                           Entry{257, 3, {16000}}), Entry{259, 3, {5}}),
                                                           Bytes(64, 0x80)), false},
          Case{"4000 square uncompressed in 64 bytes", withEntries(replace(replace(grey, Entry{256, 3, {4000}}),
                                                                           Entry{257, 3, {4000}}),
                                                                   Bytes(64, 0x80)), false},
          // Uncompressed data may simply be cut short: what there is, is shown.
          Case{"strip cut short by the end of the file", cutShort, true},
          Case{"16000 square PackBits in 64 bytes", withEntries(replace(replace(replace(grey, Entry{256, 3, {16000}}),
                                                                        Entry{257, 3, {16000}}), Entry{259, 3, {32773}}),
                                                                Bytes(64, 0x80)), false},
          Case{"strip offset past the end", withEntries(replace(grey, Entry{273, 4, {0xFFFFFFF0}}), pixels), true},
          Case{"strip byte count huge",
               withEntries(replace(replace(grey, Entry{279, 4, {0xFFFFFFFF}}), Entry{259, 3, {5}}), pixels), true},
          Case{"strip offsets claim a billion values", manyStrips, true},
          Case{"value count past the end", withEntries(replace(grey, Entry{273, 4, {8, 9}, 0x40000000}), pixels), true},
          Case{"colour map past the end", withEntries(replace(grey, Entry{320, 3, {1, 2, 3}, 0x30000000}), pixels), true},
          Case{"rows per strip 0", withEntries(replace(grey, Entry{278, 4, {0}}), pixels), true},
          Case{"5000 strips sharing the file", withEntries(sharedStrips, lzwGarbage), true},
          Case{"LZW garbage", withEntries(replace(GreyEntries(100, 50, 5, 5000), Entry{317, 3, {2}}), lzwGarbage), true},
          Case{"PackBits garbage", withEntries(GreyEntries(100, 50, 32773, 5000), lzwGarbage), true},
          Case{"Deflate garbage", withEntries(GreyEntries(100, 50, 8, 5000), lzwGarbage), true},
          Case{"LZW strip of clear codes only", withEntries(GreyEntries(100, 50, 5, std::uint32_t(clearCodes.size())),
                                                            clearCodes), true},
          Case{"Deflate strip expanding far past its image",
               withEntries(GreyEntries(8, 8, 32946, std::uint32_t(bomb.size())), bomb), true},
          Case{"16000 square 16-bit Deflate in 64 bytes",
               withEntries(replace(replace(replace(replace(grey, Entry{256, 3, {16000}}), Entry{257, 3, {16000}}),
                                           Entry{259, 3, {8}}), Entry{258, 3, {16}}),
                           Bytes(64, 0x80)), false},
          Case{"truncated file", Bytes(good.begin(), good.begin() + 40), false}})
    {
        SCOPED_TRACE(c.name);
        // A steady clock does not jump when the system time is set, so the limit below measures
        // real waiting, with the writing of the file included.
        auto start = std::chrono::steady_clock::now();
        ReadResult result = ReadTiff("bad.tif", c.file);
        EXPECT_EQ(result.ok, c.ok);
        // Files that claim huge counts or expand without end must be given up early, as a correct
        // result after a long wait fails too.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
}

TEST(Tiff, FactoryAndProperties)
{
    GdcTiffFactory factory;
    // The extension is matched in any case and need not end the name, as scan.tif.old is accepted.
    for (const char *name : {"x.tif", "x.tiff", "X.TIF", "scan.tif.old"})
        EXPECT_TRUE(factory.CheckFileName(name)) << name;
    EXPECT_FALSE(factory.CheckFileName("x.ti"));
    EXPECT_FALSE(factory.CheckFileName(nullptr));
    // The caller owns the filter that NewFilter returns, so it goes straight into a unique_ptr.
    std::unique_ptr<GFilter> filter(factory.NewFilter());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetCapabilities(), 1);
    GMemDC surface(2, 2, 8);
    // This filter only reads: writing is refused even for a proper surface, and reading without a
    // source gives false instead of failing hard.
    EXPECT_FALSE(filter->WriteSurface(&surface));
    EXPECT_FALSE(filter->ReadSurface(nullptr));
    std::string type, extension;
    filter->Props.Get("Type", type);
    filter->Props.Get("Extension", extension);
    EXPECT_EQ(type, "TIFF");
    EXPECT_EQ(extension, "TIF,TIFF");
}

}  // namespace
