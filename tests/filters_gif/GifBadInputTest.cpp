// Hand-built and damaged GIF files: each gives false or a partly filled
// surface, never a crash, a hang or an allocation the file cannot justify.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/TempDir.h"
#include "filters_gif/GdcGifTestUtil.h"
#include "filters_gif/RecordingMeter.h"

namespace {

// GIF-order codes of the given code size, each at the width a decoder reads
// it with: entries are added from the second code after a clear code (from
// the first without one), and the width grows when the next code reaches 2^width.
std::string PackCodes(int codeSize, const std::vector<int> &codes)
{
    // With code size 2, clear is 4, the first free code is 6 and the width starts at 3. For C, 1,
    // 2, 3, 1 the entries made at 2 and 3 bring next to 8, so the first four codes take 3 bits
    // each and the second 1 takes 4.
    const int clear = 1 << codeSize;
    int width = codeSize + 1, next = clear + 2;
    bool first = false;
    std::string bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (int code : codes) {
        // Codes are packed from the lowest bit up. Fewer than 8 bits remain after the inner loop,
        // so the next code always fits in the 32-bit buffer.
        bits |= std::uint32_t(code) << count;
        count += width;
        for (; count >= 8; count -= 8, bits >>= 8)
            bytes.push_back(char(bits & 0xff));
        if (code == clear) {
            width = codeSize + 1, next = clear + 2, first = true;
        } else if (first) {
            // The first code after a clear has no predecessor to extend, so it adds no entry and
            // next stays where it is.
            first = false;
        } else if (next < 4096 && ++next == 1 << width && width < 12) {
            // Codes never grow past 12 bits, so once the table is full the width stays put until a
            // clear code.
            ++width;
        }
    }
    // The last partial byte is padded with zero bits.
    if (count > 0)
        bytes.push_back(char(bits & 0xff));
    return bytes;
}

std::string SubBlocks(const std::string &data)
{
    std::string out;
    // Each block is a length byte and up to 255 data bytes, and a zero length ends the chain. 600
    // bytes become blocks of 255, 255 and 90; empty data gives the end marker alone.
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::string block = data.substr(at, 255);
        out += char(block.size()) + block;
    }
    return out + '\0';
}

std::string Le16(int value)
{
    // The low byte comes first: 300 becomes 0x2c, 0x01.
    return {char(value & 0xff), char((value >> 8) & 0xff)};
}

// Signature, a screen of the image's size and a 4-entry global table.
std::string Header(int width, int height)
{
    // The lengths are passed explicitly because the pieces contain zero bytes, at which a plain C
    // string would end. In 0x81 the top bit announces the global table and the low bits give its
    // size, 2^(1+1) = 4 entries.
    return "GIF89a" + Le16(width) + Le16(height) + std::string("\x81\0\0", 3) +
           std::string("\0\0\0\x10\x20\x30\x40\x50\x60\x70\x80\x90", 12);
}

std::string Descriptor(int width, int height, char flags = 0)
{
    return "," + Le16(0) + Le16(0) + Le16(width) + Le16(height) + flags;
}

// A 4 x 2 image of code size 2: clear 4, end 5, first free code 6.
std::string Image(const std::vector<int> &codes, int codeSize = 2)
{
    return Header(4, 2) + Descriptor(4, 2) + char(codeSize) + SubBlocks(PackCodes(codeSize, codes)) + ";";
}

constexpr int C = 4, E = 5;  // clear and end codes of code size 2

struct BadCase
{
    const char *name;
    std::string bytes;
    bool read;
    const char *rows = "";  // the 4 x 2 pixels, when read
};

std::vector<BadCase> BadCases()
{
    const std::string good = Image({C, 1, 2, 3, 1, 2, 3, 1, 2, E});
    // These are the bare codes without block framing, so that a case can put its own false count
    // byte in front of them.
    const std::string goodCodes = PackCodes(2, {C, 1, 2, 3, 1, 2, 3, 1, 2, E});
    // Rows that were not reached stay 0. In truncatedData two data bytes survive, the 16 bits of
    // C, 1, 2, 3, 1, which is just the first row. codeAboveNext sends 15 when the next free code
    // is 10: decoding stops and the half-built second row is dropped. An end code in mid-row keeps
    // that row instead: endCodeMidRow decodes one pixel, 2, and the other three match the row
    // above, giving 2231. repeatOfTheNextCode uses codes 6 and 7 before they exist, each standing
    // for the previous string plus its own first pixel: 1, 11, 111.
    return {
        {"emptyFile", "", false},
        {"signatureOnly", "GIF89a", false},
        {"foreignSignature", "GIF90a" + good.substr(6), false},
        {"pngSignature", "\x89PNG\r\n\x1a\n" + good.substr(8), false},
        {"noImage", Header(4, 2) + ";", false},
        {"extensionRunsPastTheEnd", Header(4, 2) + "!\xf9\x04\x01", false},
        {"extensionWithoutEnd", Header(4, 2) + "!\xfe\x03" "abc", false},
        {"hugeImageInSmallFile", Header(4, 2) + Descriptor(65535, 65535) + "\x02\x02\x4c\x01\0;", false},
        {"largeImageInSmallFile", Header(4, 2) + Descriptor(16000, 16000) + "\x02\x02\x4c\x01\0;", false},
        {"zeroWidth", Header(4, 2) + Descriptor(0, 2) + "\x02\x02\x4c\x01\0;", false},
        {"endsAfterDescriptor", Header(4, 2) + Descriptor(4, 2), false},
        {"good", good, true, "1231 2312"},
        {"codeSize0", Image({C, 1, 2, 3, 1, 2, 3, 1, 2, E}, 0), true, "0000 0000"},
        {"codeSize1", Image({C, 1, 2, 3, 1, 2, 3, 1, 2, E}, 1), true, "0000 0000"},
        {"codeSize12", Image({C, 1, 2, 3, 1, 2, 3, 1, 2, E}, 12), true, "0000 0000"},
        {"truncatedData", good.substr(0, good.size() - 5), true, "1231 0000"},
        {"subBlockCountPastTheEnd", Header(4, 2) + Descriptor(4, 2) + '\2' + char(200) + goodCodes, true, "1231 2312"},
        {"endCodeMidRow", Image({C, 1, 2, 3, 1, 2, E}), true, "1231 2231"},
        {"codeAboveNext", Image({C, 1, 2, 3, 1, 2, 15, 1, 2, E}), true, "1231 0000"},
        {"repeatOfTheNextCode", Image({C, 1, 6, 7, 2, 2, E}), true, "1111 1122"},
        {"firstCodeAboveNextIsZero", Image({C, 7, 1, 2, 3, 1, 2, 3, E}), true, "0123 1233"},
        {"noClearCode", Image({1, 2, 3, 1, 2, 3, 1, 2, E}), true, "1231 2312"},
        {"manyClearCodes", Image({C, C, C, C, C, C, 1, 2, 3, 1, C, C, 2, 3, 1, 2, E}), true, "1231 2312"},
        {"clearThenEnd", Image({C, E}), true, "0000 0000"},
        {"noEndCode", Image({C, 1, 2, 3, 1, 2, 3, 1, 2}), true, "1231 2312"},
        {"dataAfterTheImage", Image({C, 1, 2, 3, 1, 2, 3, 1, 2, 3, 3, 3, 3, E}), true, "1231 2312"},
    };
}

// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the case.
void PrintTo(const BadCase &c, std::ostream *out)
{
    *out << c.name;
}

class GifBadInput : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(GifBadInput, GivesFalseOrAPartlyFilledSurface)
{
    const BadCase &c = GetParam();
    TempDir dir;
    GMemDC surface;
    ASSERT_EQ(ReadGif(dir.Write("bad.gif", c.bytes), surface), c.read);
    if (!c.read)
        return;
    // One digit per pixel is enough because the expected indices go no higher than 3.
    std::string rows;
    for (int y = 0; y < surface.Y(); ++y) {
        if (y > 0)
            rows += ' ';
        for (int x = 0; x < surface.X(); ++x)
            rows += char('0' + surface[y][x]);
    }
    EXPECT_EQ(rows, c.rows);
}

// GoogleTest allows only letters, digits and underscores in these names and needs them distinct,
// which binds the names in BadCases.
INSTANTIATE_TEST_SUITE_P(Cases, GifBadInput, ::testing::ValuesIn(BadCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Every cut of a real file reads as false or as whole rows of the image
// followed by untouched rows: the row being decoded at the cut is dropped.
TEST(GifTruncated, EveryCutKeepsOnlyWholeRows)
{
    TempDir dir;
    for (bool interlaced : {false, true}) {
        GiflibFile spec;
        spec.image = MakeImage(24, 16, 4, 8);
        // Setting the lowest bit keeps a 4-bit index within 0 to 15 and makes a decoded row
        // distinguishable from an untouched one.
        for (std::uint8_t &p : spec.image.pixels)
            p = std::uint8_t(p | 1);  // no row of the image is all zeros
        spec.interlaced = interlaced;
        const std::string path = dir / "full.gif";
        ASSERT_TRUE(WriteWithGiflib(path, spec));
        const std::string full = TempDir::Contents(path);
        int wholeRowsBefore = 0;
        // The upper bound is inclusive, so the last round reads the complete file and has to yield
        // all 16 rows.
        for (std::size_t cut = 0; cut <= full.size(); ++cut) {
            GMemDC surface;
            if (!ReadGif(dir.Write("cut.gif", full.substr(0, cut)), surface))
                continue;
            int whole = 0;
            // Each row is judged on its own, because in an interlaced file the finished rows are
            // scattered over the image.
            for (int y = 0; y < 16; ++y) {
                const std::uint8_t *expected = spec.image.pixels.data() + y * 24;
                if (std::equal(expected, expected + 24, surface[y]))
                    ++whole;
                else
                    ASSERT_TRUE(std::all_of(surface[y], surface[y] + 24, [](auto p) { return p == 0; }))
                        << "cut " << cut << " row " << y;
            }
            // A longer cut must never give fewer rows than a shorter one.
            EXPECT_GE(whole, wholeRowsBefore);
            wholeRowsBefore = whole;
        }
        EXPECT_EQ(wholeRowsBefore, 16);
    }
}

TEST(GifRead, ReportsProgressWhenTheShownValueLagsMoreThanFivePercent)
{
    TempDir dir;
    GiflibFile spec;
    spec.image = MakeImage(7, 100, 3, 1);
    const std::string path = dir / "rows.gif";
    ASSERT_TRUE(WriteWithGiflib(path, spec));
    RecordingMeter meter;
    GdcGif gif;
    gif.Meter = &meter;
    GMemDC surface;
    ASSERT_TRUE(gif.Open(path, O_READ) && gif.ReadSurface(&surface));
    EXPECT_EQ(meter.units, "scanlines");
    EXPECT_EQ(meter.low, 0);
    EXPECT_EQ(meter.high, 99);
    // With 100 rows the shown value may lag by 5 without a report. Row 6 is the first to exceed
    // that, then 12, and so on up to 96.
    std::vector<int> expected;
    for (int v = 6; v < 100; v += 6)
        expected.push_back(v);
    EXPECT_EQ(meter.values, expected);
}

TEST(GifRead, ThroughTheRegistry)
{
    TempDir dir;
    GiflibFile spec;
    spec.image = MakeImage(12, 9, 8, 4);
    // The upper-case extension has to find the reader too.
    const std::string path = dir / "Picture.GIF";
    ASSERT_TRUE(WriteWithGiflib(path, spec));
    std::unique_ptr<GSurface> surface(LoadDC(path.c_str()));
    ASSERT_TRUE(surface);
    ExpectSameImage(*surface, spec.image);

    const std::string text = dir.Write("a.gif", "not a picture at all\n");
    EXPECT_EQ(LoadDC(text.c_str()), nullptr);
    // The file holds plain text, yet a filter is found, so the choice goes by the name; it is
    // ReadSurface that rejects the contents.
    std::unique_ptr<GFilter> filter(GFilterFactory::New(text.c_str()));
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->GetCapabilities(), FILTER_CAP_READ | FILTER_CAP_WRITE);
    GMemDC empty;
    ASSERT_TRUE(filter->Open(text, O_READ));
    EXPECT_FALSE(filter->ReadSurface(&empty));
    EXPECT_FALSE(GdcGif().ReadSurface(&empty));  // no file open
}

}  // namespace
