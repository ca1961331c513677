// The preview pane painted onto a surface as the window system asks it to.
#include "inspector/GPreview.h"

#include <gtest/gtest.h>

#include <memory>

#include "zul/core/GSurface.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GFont.h"
#include "zul/gui/ZulColour.h"

namespace
{
constexpr COLOUR Sentinel = Rgb24(1, 2, 3);

// A pane of 100 x 80 and the 32-bit surface it paints, first filled with a
// colour that neither the pane nor the images use.
class PreviewPaint : public testing::Test
{
protected:
    void SetUp() override
    {
        // GRegion includes its right and bottom edges, so 0 to 99 makes 100 pixels.
        preview_.SetPos(GRegion(0, 0, 99, 79));
        ASSERT_EQ(preview_.X(), 100);
        ASSERT_EQ(preview_.Y(), 80);
        ASSERT_TRUE(surface_.Create(100, 80, 32));
        // Any pixel the pane fails to paint keeps this colour and then matches neither the
        // background nor an image.
        surface_.Colour(Sentinel, 24);
        surface_.Rectangle();
    }

    COLOUR Shown(int x, int y) const { return surface_.Get24(x, y); }

    void Paint() { preview_.OnPaint(&surface_); }

    GPreview preview_;
    GMemDC surface_;
};

// An image of w x h, 24 bits, whose every pixel differs from its neighbours.
std::unique_ptr<GSurface> Pattern(int w, int h)
{
    auto image = std::make_unique<GMemDC>(w, h, 24);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // Colour sets what the following Set draws. For the largest image here, 120 x 90, the
            // parts reach 238, 178 and 149, so each fits a byte.
            image->Colour(Rgb24(x * 2, y * 2, 100 + (x + y) % 50), 24);
            image->Set(x, y);
        }
    }
    return image;
}

COLOUR PatternAt(int x, int y)
{
    // Has to stay the same formula as in Pattern. At (29, 19) it gives 58, 38 and 100 + 48 = 148.
    return Rgb24(x * 2, y * 2, 100 + (x + y) % 50);
}

TEST_F(PreviewPaint, WithoutImageShowsTheTextOnTheBackground)
{
    Paint();
    GFont *font = GApp::TheApp->SystemFont();
    ASSERT_NE(font, nullptr);
    // The text starts at (4, 4), and the font's own measure gives its extent, so the test does not
    // depend on which font is installed. Right and bottom are the first pixels past the text.
    const int textRight = 4 + font->X("Preview: n/a");
    const int textBottom = 4 + font->Y("Preview: n/a");
    const COLOUR background = ZulColour(11);
    int textPixels = 0;
    for (int y = 0; y < 80; ++y)
    {
        for (int x = 0; x < 100; ++x)
        {
            const bool inText = x >= 4 && x < textRight && y >= 4 && y < textBottom;
            // An unpainted pixel differs from the background too, so outside the text it is
            // reported as stray.
            if (Shown(x, y) != background)
            {
                ++textPixels;
                EXPECT_TRUE(inText) << "stray pixel at " << x << ", " << y;
            }
        }
    }
    EXPECT_GT(textPixels, 10) << "no text drawn";
}

TEST_F(PreviewPaint, SmallImageAtTopLeftOnTheBackground)
{
    preview_.SetImage(Pattern(30, 20));
    Paint();
    for (int y = 0; y < 80; ++y)
    {
        for (int x = 0; x < 100; ++x)
        {
            // Each pixel is compared, so an image that was scaled, centred or moved would fail,
            // and so would a gap in the background around it.
            const COLOUR expected = x < 30 && y < 20 ? PatternAt(x, y) : ZulColour(11);
            ASSERT_EQ(Shown(x, y), expected) << x << ", " << y;
        }
    }
}

TEST_F(PreviewPaint, LargeImageIsCutAtTheEdges)
{
    // Larger than the pane both ways: columns 100 to 119 and rows 80 to 89 are cut off, and no
    // background may show.
    preview_.SetImage(Pattern(120, 90));
    Paint();
    for (int y = 0; y < 80; ++y)
    {
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(Shown(x, y), PatternAt(x, y)) << x << ", " << y;
    }
}

TEST_F(PreviewPaint, ImageAsWideAsThePaneLeavesOnlyTheBandBelow)
{
    preview_.SetImage(Pattern(100, 50));
    Paint();
    // The last pixel of the image, then the first and last pixels of the band below. The strip to
    // the right has no width here and must not paint over column 99.
    EXPECT_EQ(Shown(99, 49), PatternAt(99, 49));
    EXPECT_EQ(Shown(0, 50), ZulColour(11));
    EXPECT_EQ(Shown(99, 79), ZulColour(11));
}

TEST_F(PreviewPaint, PalettedImageShowsItsColours)
{
    auto image = std::make_unique<GMemDC>(2, 1, 8);
    // Two entries of red, green and blue: entry 0 is 10, 20, 30 and entry 1 is 200, 100, 50. The
    // pixels use them in reverse order, so a palette that was ignored or read by position would
    // show.
    const std::uint8_t rgb[] = {10, 20, 30, 200, 100, 50};
    image->Palette(new GdcPalette(2, rgb));
    (*image)[0][0] = 1;
    (*image)[0][1] = 0;
    preview_.SetImage(std::move(image));
    Paint();
    EXPECT_EQ(Shown(0, 0), Rgb24(200, 100, 50));
    EXPECT_EQ(Shown(1, 0), Rgb24(10, 20, 30));
    EXPECT_EQ(Shown(2, 0), ZulColour(11));
}

TEST_F(PreviewPaint, ClearingTheImageBringsBackTheText)
{
    preview_.SetImage(Pattern(30, 20));
    preview_.SetImage(nullptr);
    EXPECT_EQ(preview_.GetImage(), nullptr);
    Paint();
    // This corner was covered by the old image and lies outside the text, which starts at (4, 4),
    // so it has to be background now.
    EXPECT_EQ(Shown(0, 0), ZulColour(11));
    EXPECT_EQ(Shown(29, 19), ZulColour(11)) << "the old image is still shown";
}

TEST_F(PreviewPaint, EmptyImageCountsAsNone)
{
    // The pointer is not null but the surface was never given a size. Both corners must still get
    // the background, so the pane may not skip painting.
    preview_.SetImage(std::make_unique<GMemDC>());
    Paint();
    EXPECT_EQ(Shown(0, 0), ZulColour(11));
    EXPECT_EQ(Shown(99, 79), ZulColour(11));
}

TEST(PreviewPour, TakesTheLargestFreeRectangle)
{
    GPreview preview;
    GComplexRegion free(GRegion(0, 0, 199, 99));
    // The edges are inclusive, so columns 0 to 49 go and 50 to 199 remain, which is the position
    // Pour must take.
    free.Subtract(GRegion(0, 0, 49, 99));  // a strip on the left is taken
    EXPECT_TRUE(preview.Pour(free));
    EXPECT_EQ(preview.GetPos(), GRegion(50, 0, 199, 99));

    GComplexRegion none;
    // With no free space Pour returns false, which tells the caller that the pane got no place.
    EXPECT_FALSE(preview.Pour(none));
}
}  // namespace
