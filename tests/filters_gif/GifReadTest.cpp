// GIFs written by giflib's encoder, decoded by giflib and by GdcGif: the
// indices and the colour table in force must agree exactly.
#include <gtest/gtest.h>

#include "core/TempDir.h"
#include "filters_gif/GdcGifTestUtil.h"

namespace {

struct ReadCase
{
    const char *name;
    int width, height, bits;
    bool interlaced = false;
    bool local = false;        // a local colour table (and a different global one)
    bool localOnly = false;    // a local colour table and no global one
    bool extensions = false;
    int moreFrames = 0;
    bool gif89 = true;
};

const ReadCase readCases[] = {
    {"bits1", 37, 23, 1},
    {"bits2", 37, 23, 2},
    {"bits3", 37, 23, 3},
    {"bits4", 37, 23, 4},
    {"bits5", 37, 23, 5},
    {"bits6", 37, 23, 6},
    {"bits7", 37, 23, 7},
    {"bits8", 37, 23, 8},
    {"onePixel", 1, 1, 1},
    {"oneColumn", 1, 300, 8},
    {"oneRow", 300, 1, 8},
    {"oddSize", 255, 257, 8},
    {"largeTablesFill", 640, 480, 8},  // many full tables and clear codes
    {"interlaced16", 16, 16, 8, true},
    {"interlacedOdd", 53, 71, 5, true},
    {"interlaced1", 5, 1, 3, true},
    {"interlaced2", 5, 2, 3, true},
    {"interlaced3", 5, 3, 3, true},
    {"interlaced4", 5, 4, 3, true},
    {"interlaced5", 5, 5, 3, true},
    {"interlaced9", 7, 9, 3, true},
    {"extensions", 40, 30, 8, false, false, false, true},
    {"localTable", 40, 30, 4, false, true},
    {"localTableOnly", 40, 30, 6, false, false, true},
    {"localInterlaced", 33, 17, 8, true, true},
    {"threeFrames", 20, 20, 4, false, false, false, true, 2},
    {"gif87a", 20, 20, 4, false, false, false, false, 0, false},
};

void PrintTo(const ReadCase &c, std::ostream *out)
{
    *out << c.name;
}

class GifRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(GifRead, MatchesGiflib)
{
    const ReadCase &c = GetParam();
    TempDir dir;
    GiflibFile spec;
    spec.image = MakeImage(c.width, c.height, c.bits, c.width + c.height);
    spec.interlaced = c.interlaced;
    spec.localTable = c.local || c.localOnly;
    spec.globalTable = !c.localOnly;
    if (c.local)
        spec.otherGlobal = MakeColours(c.bits, 99);
    spec.extensions = c.extensions;
    spec.moreFrames = c.moreFrames;
    spec.gif89 = c.gif89;
    const std::string path = dir / "image.gif";
    ASSERT_TRUE(WriteWithGiflib(path, spec));
    EXPECT_EQ(TempDir::Contents(path).substr(0, 6), c.gif89 ? "GIF89a" : "GIF87a");

    IndexedImage reference;
    ASSERT_TRUE(ReadWithGiflib(path, reference));
    ASSERT_EQ(reference.pixels, spec.image.pixels);  // the fixture itself is sound
    GMemDC surface;
    ASSERT_TRUE(ReadGif(path, surface));
    ExpectSameImage(surface, reference);
}

INSTANTIATE_TEST_SUITE_P(Giflib, GifRead, ::testing::ValuesIn(readCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
