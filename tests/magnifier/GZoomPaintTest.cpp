// The zoom view's picture against a desktop the test controls.
#include <climits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "FakeScreen.h"
#include "ReferenceZoom.h"
#include "gui/GuiTestApp.h"
#include "magnifier/GZoom.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GText.h"
#include "zul/gui/ZulColour.h"

namespace
{
// Red is the low byte of a colour, blue the high one of the three.
constexpr COLOUR Magenta = 0xFF00FF, Grey = 0x5C5C5C, Red = 0x0000FF;

// Each test sets up a screen, changes the view's settings and paints into a memory picture, whose
// pixels are then compared with the desktop's pattern.
struct ZoomFixture : ::testing::Test
{

    // A zoom view over a 1000 x 800 desktop with the pointer at (x, y).
    FakeScreen &Screen(int x, int y, int depth = 32)
    {
        auto screen = std::make_unique<FakeScreen>(1000, 800, depth);
        // Taken before the pointer is moved away, so the test can still steer the screen the view
        // now owns.
        FakeScreen &ref = *screen;
        ref.MoveTo(x, y);
        zoom.SetScreen(std::move(screen));
        return ref;
    }
    GMemDC &Paint(int width, int height)
    {
        view.Create(width, height, 32);
        zoom.OnPaint(&view);
        return view;
    }
    // The view pixel as a 24-bit colour.
    COLOUR At(int x, int y) const { return view.Get24(x, y); }

    GApp *app = TestApp();  // before the view
    GZoom zoom;
    GMemDC view;
};

// At zoom 8 a 400 x 300 view needs 50 columns and, as 37.5 is rounded up, 38 rows. Half of each
// lies before the pointer: 500 - 25 = 475 and 400 - 19 = 381. The pointer's square therefore
// starts at 25 * 8 = 200 across and 19 * 8 = 152 down.
TEST_F(ZoomFixture, WorkedExampleCapturesAroundThePointerAndFramesItsPixel)
{
    FakeScreen &screen = Screen(500, 400);
    zoom.Zoom = 8;
    Paint(400, 300);
    EXPECT_EQ(screen.CaptureWidth, 50);
    EXPECT_EQ(screen.CaptureHeight, 38);
    EXPECT_EQ(screen.CaptureLeft, 500 - 25);
    EXPECT_EQ(screen.CaptureTop, 400 - 19);
    // The pointer's pixel covers 200..207 across and 152..159 down; the frame
    // runs on its last row and column and on the row and column before it.
    for (int i = 199; i <= 207; i++)
    {
        EXPECT_EQ(At(i, 151), Red) << i;
        EXPECT_EQ(At(i, 159), Red) << i;
    }
    for (int i = 151; i <= 159; i++)
    {
        EXPECT_EQ(At(199, i), Red) << i;
        EXPECT_EQ(At(207, i), Red) << i;
    }
    // Seven by seven pixels remain, as the frame covers the square's last row and column.
    for (int y = 152; y <= 158; y++)
        for (int x = 200; x <= 206; x++)
            ASSERT_EQ(At(x, y), FakeScreen::Pattern(500, 400)) << x << "," << y;
    // Its neighbours, whole squares outside the frame.
    EXPECT_EQ(At(208 + 1, 160 + 1), FakeScreen::Pattern(501, 401));
    EXPECT_EQ(At(0, 0), FakeScreen::Pattern(475, 381));
    // 399 / 8 is 49 and 299 / 8 is 37, the last captured column and row.
    EXPECT_EQ(At(399, 299), FakeScreen::Pattern(475 + 49, 381 + 37));
}

// 401 / 8 is rounded up to 51 columns. Half of 51 is still 25, so the left edge does not move, and
// column 50 starts at view pixel 400, the only one of its eight that fits.
TEST_F(ZoomFixture, OddWidthShowsOnlyTheFirstPixelOfTheLastColumn)
{
    FakeScreen &screen = Screen(500, 400);
    zoom.Zoom = 8;
    Paint(401, 300);
    ASSERT_EQ(screen.CaptureWidth, 51);
    EXPECT_EQ(screen.CaptureLeft, 500 - 25);
    EXPECT_EQ(At(400, 10), FakeScreen::Pattern(475 + 50, 381 + 1));
    EXPECT_EQ(At(399, 10), FakeScreen::Pattern(475 + 49, 381 + 1));
}

TEST_F(ZoomFixture, BeyondTheTopLeftCornerShowsMagenta)
{
    // The pointer's square stays at (200, 152), so the 25 columns and 19 rows before it lie off
    // the desktop.
    FakeScreen &screen = Screen(0, 0);
    zoom.Zoom = 8;
    Paint(400, 300);
    EXPECT_EQ(screen.CaptureLeft, -25);
    EXPECT_EQ(screen.CaptureTop, -19);
    // The three magenta checks keep clear of the frame, which runs from (199, 151) to (207, 159).
    EXPECT_EQ(At(0, 0), Magenta);
    EXPECT_EQ(At(199, 300 - 1), Magenta);  // columns left of the screen, all the way down
    EXPECT_EQ(At(399, 151 - 8), Magenta);  // rows above it, all the way across
    // View pixel (203, 155) lies inside the square of desktop pixel (0, 0), and (211, 163) is
    // eight further each way, in the next square.
    EXPECT_EQ(At(203, 155), FakeScreen::Pattern(0, 0));
    EXPECT_EQ(At(211, 163), FakeScreen::Pattern(1, 1));
}

TEST_F(ZoomFixture, GridAtZoomTwoLeavesOnePixelPerScreenPixel)
{
    Screen(100, 100);
    zoom.Zoom = 2;
    zoom.Grid = true;
    Paint(40, 30);
    // 20 x 15 captured from (90, 93); the frame runs round square (10, 7),
    // from (19, 13) to (21, 15), over grid pixels only.
    auto onFrame = [](int x, int y) {
        return ((x == 19 || x == 21) && y >= 13 && y <= 15) || ((y == 13 || y == 15) && x >= 19 && x <= 21);
    };
    for (int y = 0; y < 30; y++)
    {
        for (int x = 0; x < 40; x++)
        {
            // The order matters: the frame lies over the grid and the grid over the picture. Grid
            // lines take the second column and row of each square, so just the even positions show
            // the desktop.
            COLOUR expected = onFrame(x, y)             ? Red
                              : (x % 2 == 1 || y % 2 == 1) ? Grey
                                                           : FakeScreen::Pattern(90 + x / 2, 93 + y / 2);
            ASSERT_EQ(At(x, y), expected) << x << "," << y;
        }
    }
    EXPECT_EQ(At(20, 14), FakeScreen::Pattern(100, 100));
}

TEST_F(ZoomFixture, FrameIsDrawnWithTheGridOff)
{
    // The copy starts at 100 - 5 = 95 both ways. View pixel 18 is in square 4, desktop pixel 99,
    // and view pixel 24 is in square 6, desktop pixel 101.
    Screen(100, 100);
    zoom.Zoom = 4;
    zoom.Grid = false;
    Paint(40, 40);
    // 10 x 10 captured, pointer square (5, 5) at 20..23.
    EXPECT_EQ(At(19, 19), Red);
    EXPECT_EQ(At(23, 23), Red);
    EXPECT_EQ(At(23, 21), Red);
    EXPECT_EQ(At(21, 21), FakeScreen::Pattern(100, 100));
    EXPECT_EQ(At(18, 18), FakeScreen::Pattern(99, 99));  // no grid line
    EXPECT_EQ(At(24, 24), FakeScreen::Pattern(101, 101));
}

// The faster enlargement draws exactly what the step-by-step drawing does.
TEST_F(ZoomFixture, SamePixelsAsThePlainDrawing)
{
    // The cases mix views that end inside a square, every depth from 8 to 32 bits in use here,
    // zoom 1, a view of one pixel, and pointers at the desktop's edges or beyond them (-5).
    struct Case
    {
        int width, height, zoom, depth, x, y;
    } cases[] = {
        {400, 300, 8, 32, 500, 400}, {401, 301, 8, 24, 3, 798},  {37, 23, 3, 16, 999, 0}, {64, 48, 16, 15, 10, 10},
        {50, 40, 2, 8, 500, 400},    {17, 9, 1, 32, 500, 400},   {1, 1, 2, 24, 5, 5},     {120, 90, 12, 24, 0, 799},
        {33, 71, 6, 32, -5, 400},    {500, 20, 16, 24, 999, 799}, {5, 300, 4, 16, 500, 2},
    };
    for (const Case &c : cases)
    {
        for (bool grid : {false, true})
        {
            // A new screen for each run, as a FakeScreen's depth is fixed when it is made.
            FakeScreen &screen = Screen(c.x, c.y, c.depth);
            zoom.Zoom = c.zoom;
            zoom.Grid = grid;
            Paint(c.width, c.height);
            GMemDC expected(c.width, c.height, 32);
            // The reference reads from the same screen, so pointer and picture are the same for
            // both drawings.
            ASSERT_TRUE(ReferenceZoom(expected, screen, c.zoom, grid));
            for (int y = 0; y < c.height; y++)
                for (int x = 0; x < c.width; x++)
                    ASSERT_EQ(view.Get(x, y), expected.Get(x, y)) << "case " << c.width << "x" << c.height << " zoom "
                                                                  << c.zoom << " depth " << c.depth << " grid " << grid
                                                                  << " at " << x << "," << y;
        }
    }
}

TEST_F(ZoomFixture, ZoomBelowOnePaintsAsEight)
{
    // A zoom of 0 could not be divided by, and INT_MIN has no positive counterpart in an int.
    for (int bad : {0, -1, INT_MIN})
    {
        FakeScreen &screen = Screen(500, 400);
        zoom.Zoom = bad;
        Paint(400, 300);
        // 50 columns is 400 / 8, so the view fell back to zoom 8.
        EXPECT_EQ(screen.CaptureWidth, 50) << bad;
        GMemDC expected(400, 300, 32);
        ASSERT_TRUE(ReferenceZoom(expected, screen, 8, false));
        // One pixel from inside the pointer's square and one from the frame's corner.
        EXPECT_EQ(view.Get(203, 155), expected.Get(203, 155));
        EXPECT_EQ(view.Get(199, 151), expected.Get(199, 151));
    }
}

TEST_F(ZoomFixture, HugeZoomShowsThePointerPixelEverywhere)
{
    FakeScreen &screen = Screen(500, 400);
    // At this zoom a rounding such as width + zoom - 1 would not fit in an int. One captured pixel
    // covers the whole view, and half of 1 is 0, so the copy starts at the pointer itself. The
    // frame falls outside the view, which is why no red is expected.
    zoom.Zoom = INT_MAX;
    Paint(40, 30);
    EXPECT_EQ(screen.CaptureWidth, 1);
    EXPECT_EQ(screen.CaptureLeft, 500);
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 40; x++)
            ASSERT_EQ(At(x, y), FakeScreen::Pattern(500, 400)) << x << "," << y;
}

TEST_F(ZoomFixture, LabelShowsThePointerPixelInDecimalAndHex)
{
    struct OnePixel : FakeScreen
    {
        OnePixel() : FakeScreen(10, 10) {}
        bool Capture(GSurface &into, int left, int top) override
        {
            into.Colour(Rgb24(255, 128, 0), 24);
            // Desktop (0, 0) lies at (-left, -top) in the copy. The pointer starts there too, so
            // the label shows this colour only if it is read from the pointer's own pixel.
            into.Set(-left, -top);  // only the pixel at desktop (0, 0)
            return true;
        }
    };
    auto screen = std::make_unique<OnePixel>();
    zoom.SetScreen(std::move(screen));
    GText label(100, 4, 4, 500, 20, "Colour:");
    zoom.ColourLabel = &label;
    Paint(400, 300);
    // 255 is FF, 128 is 80, and 0 is written with two digits as 00.
    EXPECT_EQ(label.Name(), "Rgb: 255, 128, 0 (FF, 80, 00)");
}

TEST_F(ZoomFixture, FailuresFillWithSystemColourSevenAndKeepTheLabel)
{
    GText label(100, 4, 4, 500, 20, "Colour:");
    zoom.ColourLabel = &label;
    // The mask keeps the 24 bits that At() is compared on.
    const COLOUR plain = CBit(32, ZulColour(7), 24) & 0xFFFFFF;
    // The first round makes the pointer's position fail, the second the copy.
    for (int failure = 0; failure < 2; failure++)
    {
        FakeScreen &screen = Screen(500, 400);
        (failure ? screen.CaptureFails : screen.PointerFails) = true;
        Paint(40, 30);
        EXPECT_EQ(At(0, 0), plain) << failure;
        // The middle of the view, where the pointer's square would be, must be plain as well.
        EXPECT_EQ(At(20, 15), plain) << failure;
        EXPECT_EQ(At(39, 29), plain) << failure;
        EXPECT_EQ(label.Name(), "Colour:");
    }
}

TEST_F(ZoomFixture, WithoutALabelOnlyTheViewIsDrawn)
{
    Screen(500, 400);
    zoom.ColourLabel = nullptr;
    Paint(40, 30);
    // The numbers are those of zoom 8, which the test does not set: 40 / 8 is 5 columns and 30 / 8
    // rounds up to 4 rows, so the copy starts two pixels before the pointer each way.
    EXPECT_EQ(At(0, 0), FakeScreen::Pattern(498, 398));
}

TEST_F(ZoomFixture, PourLeavesRoomForTheLabelAndStretchesIt)
{
    GText label(100, 4, 4, 500, 20, "Colour:");
    zoom.ColourLabel = &label;
    // Regions include their last pixel, so this one is 400 x 300.
    GComplexRegion free(GRegion(0, 0, 399, 299));
    ASSERT_TRUE(zoom.Pour(free));
    // The label ends at row 4 + 20 - 1 = 23 and the view begins below it, at row 30. The label's
    // right edge goes from 503 to 399, the edge of the free area.
    EXPECT_EQ(zoom.GetPos(), GRegion(0, 30, 399, 299));
    EXPECT_EQ(label.GetPos(), GRegion(4, 4, 399, 23));
    // First() is checked before it is dereferenced on the next line.
    ASSERT_NE(free.First(), nullptr);
    EXPECT_EQ(*free.First(), GRegion(0, 30, 399, 299));  // moved where it lies

    // With no free area there is nowhere to put the view, and Pour() says so by returning false.
    GComplexRegion none;
    EXPECT_FALSE(zoom.Pour(none));
}
}  // namespace
