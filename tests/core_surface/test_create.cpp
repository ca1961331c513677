// Creating surfaces: shapes, row access, refusal of sizes that are too large
// or whose products overflow, and keeping pixels and palettes.
#include <gtest/gtest.h>

#include <climits>

#include "zul/core/GSurface.h"

namespace {

struct CreateCase
{
    int width, height, bits, lineLength;
    bool ok;
    int rowStep;
};

TEST(SurfaceCreate, AcceptsTheDepthsAndRefusesBadShapes)
{
    const CreateCase cases[] = {
        {5, 3, 8, 0, true, 5},
        {5, 3, 15, 0, true, 10},
        {5, 3, 16, 0, true, 10},
        {5, 3, 24, 0, true, 15},
        {5, 3, 32, 0, true, 20},
        {5, 3, 24, 16, true, 16},  // a longer row step
        {5, 3, 24, 14, false, 0},  // a row step shorter than a row
        {5, 3, 24, -1, false, 0},
        {0, 3, 8, 0, false, 0},
        {5, 0, 8, 0, false, 0},
        {-5, 3, 8, 0, false, 0},
        {5, -3, 8, 0, false, 0},
        {5, 3, 0, 0, false, 0},
        {5, 3, 1, 0, false, 0},
        {5, 3, 4, 0, false, 0},
        {5, 3, 12, 0, false, 0},
        {5, 3, 48, 0, false, 0},
    };
    for (const CreateCase &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits << " step " << c.lineLength);
        GMemDC s;
        ASSERT_EQ(s.Create(c.width, c.height, c.bits, c.lineLength, false), c.ok);
        EXPECT_EQ(s.GetRowStep(), c.rowStep);
        EXPECT_EQ(s.X(), c.ok ? c.width : 0);
        EXPECT_EQ(s.Y(), c.ok ? c.height : 0);
        EXPECT_EQ(s.GetBits(), c.ok ? c.bits : 0);
    }
}

// None of these may allocate: each is refused from its size alone. Several
// wrap round to small sizes in 32-bit arithmetic (65537 * 65537 is 131073
// there), which a careless check would accept and then overrun.
TEST(SurfaceCreate, RefusesOversizedAndOverflowingSizes)
{
    const CreateCase cases[] = {
        {1 << 14, (1 << 14) + 1, 8, 0, false, 0},  // one row over MaxPixels
        {(1 << 28) + 1, 1, 8, 0, false, 0},
        {1, (1 << 28) + 1, 8, 0, false, 0},
        {65537, 65537, 8, 0, false, 0},
        {65536, 65536, 32, 0, false, 0},
        {INT_MAX, INT_MAX, 32, 0, false, 0},
        {INT_MAX, 1, 32, 0, false, 0},
        {1 << 14, 1 << 14, 32, (1 << 16) + 4, false, 0},  // pixels fit, bytes do not
        {1, 1 << 20, 8, 1 << 11, false, 0},
        {1, 2, 8, INT_MAX, false, 0},
    };
    for (const CreateCase &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits << " step " << c.lineLength);
        GMemDC s;
        EXPECT_FALSE(s.Create(c.width, c.height, c.bits, c.lineLength, false));
        EXPECT_EQ(s.X(), 0);
        EXPECT_EQ(s[0], nullptr);
    }
}

TEST(SurfaceCreate, ARefusedCreateLeavesAnEmptySurfaceThatIgnoresDrawing)
{
    GMemDC s(4, 4, 24);
    ASSERT_NE(s[0], nullptr);
    EXPECT_FALSE(s.Create(65537, 65537, 8));
    EXPECT_EQ(s.X(), 0);
    EXPECT_EQ(s.Y(), 0);
    EXPECT_EQ(s[0], nullptr);
    s.Colour(0xFFFFFF, 24);
    s.Set(0, 0);
    s.Rectangle(nullptr);
    s.Line(0, 0, 3, 2);
    s.Box(nullptr);
    EXPECT_EQ(s.Get(0, 0), 0u);
    GMemDC other(2, 2, 8);
    s.Blt(0, 0, &other);
    other.Blt(0, 0, &s);
    EXPECT_EQ(other.Get(0, 0), 0u);
}

TEST(SurfaceCreate, RowsAreClearedAndSpacedByTheRowStep)
{
    GMemDC s;
    ASSERT_TRUE(s.Create(3, 4, 24, 12, false));
    for (int y = 0; y < 4; y++)
    {
        ASSERT_NE(s[y], nullptr);
        EXPECT_EQ(s[y] - s[0], y * 12);
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(s[y][i], 0);
    }
    EXPECT_EQ(s[-1], nullptr);
    EXPECT_EQ(s[4], nullptr);
    const GSurface &constant = s;
    EXPECT_EQ(constant[3], s[3]);
    EXPECT_EQ(constant[INT_MIN], nullptr);
}

TEST(SurfaceCreate, RecreatingClearsThePixels)
{
    GMemDC s(3, 3, 8);
    s.Colour(9, 0);
    s.Rectangle(nullptr);
    ASSERT_TRUE(s.Create(3, 3, 8));
    EXPECT_EQ(s.Get(1, 1), 0u);
}

TEST(SurfaceCreate, KeepCopiesTheOldPixelsThatFit)
{
    GMemDC s(3, 2, 24);
    s.Colour(Rgb24(255, 0, 0), 24);
    s.Rectangle(nullptr);
    ASSERT_TRUE(s.Create(4, 1, 16, 0, true));
    EXPECT_EQ(s.Get(0, 0), 0xF800u);
    EXPECT_EQ(s.Get(2, 0), 0xF800u);
    EXPECT_EQ(s.Get(3, 0), 0u);
}

TEST(SurfaceCreate, APaletteAttachedBeforeCreateStays)
{
    // Readers attach the palette first and create the surface afterwards.
    GMemDC s;
    auto *palette = new GdcPalette(2);
    s.Palette(palette, true);
    ASSERT_TRUE(s.Create(2, 2, 8));
    EXPECT_EQ(s.Palette(), palette);
    EXPECT_FALSE(s.Create(0, 0, 8));
    EXPECT_EQ(s.Palette(), palette);
}

}  // namespace
