// Rectangles, boxes and lines, clipped at every edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "SurfaceTestUtil.h"
#include "zul/core/GSurface.h"

namespace {

constexpr int Width = 8, Height = 6;

struct RectCase
{
    const char *name;
    int x1, y1, x2, y2;
};

const RectCase RectCases[] = {
    {"inside", 2, 1, 4, 3},
    {"one pixel", 3, 3, 3, 3},
    {"swapped corners", 4, 3, 2, 1},
    {"across the left edge", -3, 1, 1, 2},
    {"across the top edge", 2, -4, 5, 0},
    {"across the right edge", 6, 2, 20, 4},
    {"across the bottom edge", 1, 4, 3, 9},
    {"the whole surface and more", -1, -1, Width, Height},
    {"left of the surface", -5, 0, -1, 5},
    {"below the surface", 0, Height, 7, Height + 3},
    {"all of int", INT_MIN, INT_MIN, INT_MAX, INT_MAX},
    {"far off", INT_MAX - 1, INT_MAX - 1, INT_MAX, INT_MAX},
};

bool Inside(const RectCase &r, int x, int y)
{
    return x >= std::min(r.x1, r.x2) && x <= std::max(r.x1, r.x2) && y >= std::min(r.y1, r.y2) &&
           y <= std::max(r.y1, r.y2);
}

// Every depth, so that the fill pattern of 1 to 4 byte pixels is checked.
TEST(SurfaceRectangle, FillsExactlyTheClippedRectangle)
{
    for (int bits : {8, 15, 16, 24, 32})
        for (const RectCase &r : RectCases)
        {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << r.name);
            GMemDC s(Width, Height, bits);
            s.Colour(0x7A5A3A1A, 0);
            const COLOUR on = s.Colour();
            s.Rectangle(r.x1, r.y1, r.x2, r.y2);
            for (int y = 0; y < Height; y++)
                for (int x = 0; x < Width; x++)
                    ASSERT_EQ(s.Get(x, y), Inside(r, x, y) ? on : 0u) << x << "," << y;
        }
}

TEST(SurfaceRectangle, RegionFormAndNullFillTheSame)
{
    GMemDC a(Width, Height, 24), b(Width, Height, 24);
    a.Colour(0x123456, 24);
    b.Colour(0x123456, 24);
    GRegion r(-2, 2, 3, 10);
    a.Rectangle(&r);
    b.Rectangle(-2, 2, 3, 10);
    EXPECT_EQ(Picture(a, 0x123456), Picture(b, 0x123456));
    a.Rectangle(nullptr);
    for (int y = 0; y < Height; y++)
        for (int x = 0; x < Width; x++)
            ASSERT_EQ(a.Get(x, y), 0x123456u);
}

TEST(SurfaceRectangle, LeavesTheRowPaddingAlone)
{
    GMemDC s;
    ASSERT_TRUE(s.Create(3, 2, 24, 12, false));
    s.Colour(0xFFFFFF, 24);
    s.Rectangle(nullptr);
    for (int y = 0; y < 2; y++)
        for (int i = 9; i < 12; i++)
            EXPECT_EQ(s[y][i], 0);
}

TEST(SurfaceBox, DrawsOnlyTheOutlineAndClipsIt)
{
    GMemDC s(Width, Height, 8);
    s.Colour(1, 0);
    s.Box(1, 1, 5, 4);
    s.Box(6, 3, 10, 10);
    EXPECT_EQ(Picture(s, 1),
              "........\n"
              ".#####..\n"
              ".#...#..\n"
              ".#...###\n"
              ".######.\n"
              "......#.\n");
    GMemDC whole(4, 3, 8);
    whole.Colour(1, 0);
    whole.Box(nullptr);
    EXPECT_EQ(Picture(whole, 1), "####\n#..#\n####\n");
}

TEST(SurfaceLine, SetsTheNearestPixelOfEveryColumnOrRow)
{
    GMemDC s(Width, Height, 8);
    s.Colour(1, 0);
    s.Line(0, 0, 5, 2);
    s.Line(7, 0, 6, 5);
    EXPECT_EQ(Picture(s, 1),
              "##.....#\n"
              "..##...#\n"
              "....##.#\n"
              "......#.\n"
              "......#.\n"
              "......#.\n");
}

TEST(SurfaceLine, HorizontalAndVerticalLinesIncludeBothEnds)
{
    GMemDC s(Width, Height, 16);
    s.Colour(0xFFFF, 0);
    s.Line(6, 1, 2, 1);
    s.Line(0, 5, 0, 3);
    s.Line(3, 3, 3, 3);
    EXPECT_EQ(Picture(s, 0xFFFF),
              "........\n"
              "..#####.\n"
              "........\n"
              "#..#....\n"
              "#.......\n"
              "#.......\n");
}

struct LineCase
{
    int x1, y1, x2, y2;
};

// A line drawn on a small surface must be the matching window of the same
// line drawn on a large one: the first visible step is computed, not walked.
TEST(SurfaceLine, ClippingKeepsThePixelsOfTheWholeLine)
{
    const LineCase lines[] = {
        {-9, -4, 33, 21}, {33, 21, -9, -4}, {2, 30, 25, -7}, {-3, 2, 20, 3},
        {5, -20, 9, 40},  {30, 30, -6, 1},  {-8, 9, 31, 8},  {12, -9, 13, 31},
    };
    constexpr int OffX = 10, OffY = 5;
    for (const LineCase &l : lines)
    {
        SCOPED_TRACE(testing::Message() << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2);
        GMemDC big(60, 60, 8), small(12, 9, 8);
        big.Colour(1, 0);
        small.Colour(1, 0);
        big.Line(l.x1 + OffX + 10, l.y1 + OffY + 10, l.x2 + OffX + 10, l.y2 + OffY + 10);
        small.Line(l.x1, l.y1, l.x2, l.y2);
        for (int y = 0; y < small.Y(); y++)
            for (int x = 0; x < small.X(); x++)
                ASSERT_EQ(small.Get(x, y), big.Get(x + OffX + 10, y + OffY + 10)) << x << "," << y;
    }
}

// Walking every step of these would take minutes.
TEST(SurfaceLine, FarEndPointsAreClippedBeforeWalking)
{
    GMemDC s(10, 10, 8);
    s.Colour(1, 0);
    s.Line(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    s.Line(INT_MAX, INT_MIN, INT_MIN, INT_MAX);
    s.Line(INT_MIN, 0, INT_MAX, 1);
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(s.Get(i, i), 1u) << i;
}

}  // namespace
