// Shrinking an image into its thumbnail: sizes, nearest-neighbour sampling,
// 8-bit colours through the palette, and reduced reads.
#include "thumbs/GThumb.h"

#include <gtest/gtest.h>

#include <memory>

#include "ThumbFiles.h"
#include "zul/core/GSurface.h"

namespace {

std::unique_ptr<GSurface> Pattern(int w, int h, int bits = 24)
{
    auto image = std::make_unique<GMemDC>(w, h, bits);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The colour is given as 24 bits whatever the depth of the image, so one pattern
            // serves every depth.
            image->Colour(PatternAt(x, y), 24);
            image->Set(x, y);
        }
    }
    return image;
}

struct SizeCase
{
    int w, h;
    int thumbW, thumbH;
};

class ShrinkSize : public testing::TestWithParam<SizeCase>
{
};

TEST_P(ShrinkSize, LargerSideBecomes96)
{
    const SizeCase c = GetParam();
    std::unique_ptr<GSurface> thumb = ShrinkToThumb(*Pattern(c.w, c.h), c.w, c.h);
    EXPECT_EQ(thumb->X(), c.thumbW);
    EXPECT_EQ(thumb->Y(), c.thumbH);
}

// The scale is 96 divided by the larger side, and the other side is cut to a whole number: 50 x 20
// gives 20 x 1.92 = 38.4, so 38. For 1 x 1000 the width is 0.096, cut to 0, and the height is then
// expected to be 0 as well.
INSTANTIATE_TEST_SUITE_P(Cases, ShrinkSize,
                         testing::Values(SizeCase{200, 100, 96, 48}, SizeCase{50, 20, 96, 38},
                                         SizeCase{96, 96, 96, 96}, SizeCase{1, 1, 96, 96},
                                         SizeCase{2000, 1500, 96, 72},
                                         // 0 pixels wide: an empty picture
                                         SizeCase{1, 1000, 0, 0}));

TEST(Shrink, SamplesTheNearestPixelOfEachDepth)
{
    for (int bits : {15, 16, 24, 32}) {
        std::unique_ptr<GSurface> image = Pattern(200, 100, bits);
        std::unique_ptr<GSurface> thumb = ShrinkToThumb(*image, 200, 100);
        ASSERT_EQ(thumb->GetBits(), bits);
        const double scale = 96.0 / 200;
        // Target pixel (95, 47) comes from 95 / 0.48 = 197.9 and 47 / 0.48 = 97.9, so from source
        // pixel (197, 97). Get compares the stored values, so a change of format on the way would
        // show.
        for (auto [x, y] : {std::pair(0, 0), std::pair(95, 47), std::pair(13, 29), std::pair(50, 1)})
            EXPECT_EQ(thumb->Get(x, y), image->Get(int(x / scale), int(y / scale))) << bits << " bits at " << x << "," << y;
    }
}

TEST(Shrink, EnlargesSmallImagesPixelByPixel)
{
    std::unique_ptr<GSurface> image = Pattern(50, 20);
    std::unique_ptr<GSurface> thumb = ShrinkToThumb(*image, 50, 20);
    // 96 / 50 = 1.92 target pixels per source pixel.
    EXPECT_EQ(thumb->Get24(1, 0), PatternAt(0, 0));
    // 2 / 1.92 = 1.04 is the first target column to reach source column 1; 1 / 1.92 = 0.52 still
    // falls in column 0.
    EXPECT_EQ(thumb->Get24(2, 0), PatternAt(1, 0));
    EXPECT_EQ(thumb->Get24(95, 37), PatternAt(49, 19));
}

TEST(Shrink, EightBitColoursGoThroughThePaletteInto565)
{
    GMemDC image(4, 1, 8);
    const std::uint8_t rgb[] = {255, 255, 255, 255, 0, 0, 0, 0, 255};
    image.Palette(new GdcPalette(3, rgb), true);
    // Pixel x holds index x. The palette has three entries, so index 3 has no colour of its own.
    for (int x = 0; x < 4; ++x) {
        image.Colour(COLOUR(x), 0);
        image.Set(x, 0);
    }
    std::unique_ptr<GSurface> thumb = ShrinkToThumb(image, 4, 1);
    ASSERT_EQ(thumb->GetBits(), 16);
    EXPECT_EQ(thumb->Get(0, 0), 0xFFFFu);  // white
    // 96 / 4 = 24 target columns per source pixel, so columns 24, 48 and 72 are the first ones of
    // source pixels 1, 2 and 3.
    EXPECT_EQ(thumb->Get(24, 0), 0xF800u);  // red
    EXPECT_EQ(thumb->Get(48, 0), 0x001Fu);  // blue
    EXPECT_EQ(thumb->Get(72, 0), 0u) << "a value past the palette's end is black";
}

TEST(Shrink, EightBitsWithoutPaletteShowAGreyRamp)
{
    GMemDC image(256, 2, 8);
    image.Palette(nullptr);
    for (int x = 0; x < 256; ++x) {
        image.Colour(COLOUR(x), 0);
        image.Set(x, 0);
    }
    // With its real height of 2 the thumbnail would be 2 x 0.375 = 0.75, so 0 pixels high, and
    // there would be nothing to check.
    std::unique_ptr<GSurface> thumb = ShrinkToThumb(image, 256, 256);  // as if 256 rows high
    ASSERT_EQ(thumb->X(), 96);
    for (int x = 0; x < 96; ++x) {
        const int v = int(x / (96.0 / 256));
        // Grey v packed as 565, keeping its top 5, 6 and 5 bits. Column 95 reads v = 253, which
        // gives 0xF800 | 0x07E0 | 0x001F = 0xFFFF.
        const COLOUR want = COLOUR(((v & 0xF8) << 8) | ((v & 0xFC) << 3) | (v >> 3));
        EXPECT_EQ(thumb->Get(x, 0), want) << x;
    }
}

TEST(Shrink, AReducedReadIsSampledAsTheFullImage)
{
    // A quarter-size read of a 400 x 200 image: full pixel (sx, sy) is read
    // pixel (sx / 4, sy / 4).
    std::unique_ptr<GSurface> reduced = Pattern(100, 50);
    // The scale must come from the full size, not from the 100 x 50 pixels at hand: column 95 is
    // full column 395, which is read column 98.
    std::unique_ptr<GSurface> thumb = ShrinkToThumb(*reduced, 400, 200);
    ASSERT_EQ(thumb->X(), 96);
    ASSERT_EQ(thumb->Y(), 48);
    const double scale = 96.0 / 400;
    for (auto [x, y] : {std::pair(0, 0), std::pair(95, 47), std::pair(31, 17)})
        EXPECT_EQ(thumb->Get24(x, y), PatternAt(int(x / scale) / 4, int(y / scale) / 4));
}

}  // namespace
