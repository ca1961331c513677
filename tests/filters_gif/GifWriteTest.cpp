// Files written by GdcGif: read back by giflib's strict DGifSlurp and by
// GdcGif itself.
#include <gtest/gtest.h>

#include "core/TempDir.h"
#include "filters_gif/GdcGifTestUtil.h"

namespace {

struct WriteCase
{
    const char *name;
    IndexedImage image;
};

std::vector<WriteCase> WriteCases()
{
    // Equal bytes let the coder build ever longer strings, each one pixel longer than the last.
    IndexedImage equal;  // 10000 equal bytes
    equal.width = equal.height = 100;
    equal.pixels.assign(10000, 0x2a);
    equal.colours = MakeColours(8, 1);
    return {
        {"photoLike", MakeImage(640, 480, 8, 1)},
        {"equalBytes", equal},
        {"onePixel", MakeImage(1, 1, 8, 2)},
        {"oddSize", MakeImage(257, 3, 8, 3)},
        {"fewColours", MakeImage(123, 45, 2, 4)},
    };
}

TEST(GifWrite, GiflibAndGdcGifReadBackWhatWasWritten)
{
    for (WriteCase &c : WriteCases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        GMemDC surface;
        FillSurface(surface, c.image);
        const std::string path = dir / "out.gif";
        ASSERT_TRUE(WriteGif(path, surface));

        // A 256-entry table follows the 8-bit surface; entries the palette
        // lacks are written as grey levels.
        IndexedImage expected = c.image;
        // fewColours has 4 colours, so the expected table goes on from 4,4,4 to 255,255,255; a
        // full palette gets no additions.
        for (int i = int(expected.colours.size()); i < 256; ++i)
            expected.colours.push_back({std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)});
        IndexedImage byGiflib;
        // giflib reads the file first, so an error that GdcGif makes in the same way when writing
        // and reading cannot cancel itself out.
        ASSERT_TRUE(ReadWithGiflib(path, byGiflib));
        EXPECT_EQ(byGiflib.pixels, expected.pixels);
        EXPECT_EQ(byGiflib.colours, expected.colours);
        GMemDC back;
        ASSERT_TRUE(ReadGif(path, back));
        ExpectSameImage(back, expected);
    }
}

TEST(GifWrite, LayoutWithAndWithoutPalette)
{
    TempDir dir;
    const IndexedImage image = MakeImage(3, 2, 8, 5);
    for (bool withPalette : {true, false}) {
        GMemDC surface;
        FillSurface(surface, image, withPalette);
        const std::string path = dir / "out.gif";
        ASSERT_TRUE(WriteGif(path, surface));
        const std::string bytes = TempDir::Contents(path);
        // The signature takes 6 bytes and the screen descriptor 7; a global table adds 256 * 3 =
        // 768.
        const std::size_t descriptor = 13 + (withPalette ? 768 : 0);
        // The 11 bytes are the image descriptor and the code size byte after it; checking the
        // length first keeps substr within the file.
        ASSERT_GT(bytes.size(), descriptor + 11);
        EXPECT_EQ(bytes.substr(0, 10), std::string("GIF89a\3\0\2\0", 10));
        // The two values differ only in the top bit, which announces the global table. The low
        // three bits are 7 in both, a size of 2^(7+1) = 256 entries.
        EXPECT_EQ(std::uint8_t(bytes[10]), withPalette ? 0xf7 : 0x77);
        EXPECT_EQ(bytes.substr(descriptor, 11), std::string("\x2c\0\0\0\0\3\0\2\0\0\x08", 11));
        EXPECT_EQ(bytes.back(), '\x3b');  // the trailer

        GMemDC back;
        ASSERT_TRUE(ReadGif(path, back));
        // Without a table in the file the surface gets no palette, but the indices must still come
        // back unchanged.
        EXPECT_EQ(back.Palette() != nullptr, withPalette);
        for (int y = 0; y < 2; ++y)
            EXPECT_TRUE(std::equal(back[y], back[y] + 3, image.pixels.data() + y * 3));
    }
}

TEST(GifWrite, RefusesDeepAndEmptySurfacesAndLeavesTheFile)
{
    TempDir dir;
    const std::string path = dir.Write("keep.gif", "old contents");
    for (int bits : {16, 24, 32}) {
        GMemDC surface(4, 4, bits);
        GdcGif gif;
        ASSERT_TRUE(gif.Open(path, O_WRITE));
        // The depth has to be checked before anything is written: the comparison at the end of the
        // test shows that neither opening nor a refused write may truncate the file.
        EXPECT_FALSE(gif.WriteSurface(&surface));
        std::string message;
        EXPECT_TRUE(gif.Props.Get("errormsg", message));
        EXPECT_EQ(message, "The GIF format only supports 1 to 8 bit graphics.");
    }
    GMemDC empty;
    GdcGif gif;
    ASSERT_TRUE(gif.Open(path, O_WRITE));
    EXPECT_FALSE(gif.WriteSurface(&empty));
    // The same open filter is used again, so a refusal must leave it able to answer the next call.
    EXPECT_FALSE(gif.WriteSurface(nullptr));
    EXPECT_EQ(TempDir::Contents(path), "old contents");
}

TEST(GifWrite, ReplacesALongerFile)
{
    TempDir dir;
    // The old file is far longer than the new one, so a writer that only overwrote the start would
    // leave a tail of x bytes.
    const std::string path = dir.Write("out.gif", std::string(100000, 'x'));
    GMemDC surface;
    FillSurface(surface, MakeImage(10, 10, 8, 6));
    ASSERT_TRUE(WriteGif(path, surface));
    IndexedImage byGiflib;
    EXPECT_TRUE(ReadWithGiflib(path, byGiflib));
    // giflib stops at the trailer and would not notice such a tail, so the size is checked. Header
    // and table take 781 bytes and 100 pixels a little over a hundred more, well below the limit.
    EXPECT_LT(TempDir::Contents(path).size(), 2000u);
}

}  // namespace
