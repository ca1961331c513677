// Palettes and who deletes them; run under ASan, a leak or a double delete
// fails the test program.
#include <gtest/gtest.h>

#include "zul/core/GSurface.h"

namespace {

TEST(GdcPalette, SizesAndEntries)
{
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
    // The constructor takes the entry count and packed r, g, b bytes, so entry 1 is 4, 5, 6.
    GdcPalette p(2, rgb);
    ASSERT_EQ(p.GetSize(), 2);
    EXPECT_EQ(p[1]->r, 4);
    EXPECT_EQ(p[1]->b, 6);
    EXPECT_EQ(p[2], nullptr);
    EXPECT_EQ(p[-1], nullptr);
    // Growing keeps the old entries and zeroes the new ones. SetSize refuses a count outside 0 to
    // 256 and leaves the size alone, while the constructor clamps: 1000 becomes 256 and -3 becomes
    // 0.
    EXPECT_TRUE(p.SetSize(256));
    EXPECT_EQ(p[255]->g, 0);
    EXPECT_EQ(p[0]->g, 2);
    EXPECT_FALSE(p.SetSize(257));
    EXPECT_FALSE(p.SetSize(-1));
    EXPECT_EQ(p.GetSize(), 256);
    EXPECT_EQ(GdcPalette(1000).GetSize(), 256);
    EXPECT_EQ(GdcPalette(-3).GetSize(), 0);
}

TEST(GdcPalette, MatchColourFindsTheNearestEntry)
{
    const std::uint8_t rgb[] = {0, 0, 0, 255, 255, 255, 200, 0, 0, 200, 0, 0};
    GdcPalette p(4, rgb);
    EXPECT_EQ(p.MatchColour(Rgb24(10, 10, 10)), 0);
    EXPECT_EQ(p.MatchColour(Rgb24(250, 240, 250)), 1);
    EXPECT_EQ(p.MatchColour(Rgb24(255, 0, 0)), 2);  // the first of two equal entries
    EXPECT_EQ(GdcPalette().MatchColour(0), -1);
}

TEST(SurfacePalette, AnOwnedPaletteIsDeletedWithTheSurface)
{
    auto *s = new GMemDC(2, 2, 8);
    s->Palette(new GdcPalette(16), true);
    // There is nothing to expect here: if the surface kept the palette alive, the leak report
    // would fail the run.
    delete s;
}

TEST(SurfacePalette, ReplacingAnOwnedPaletteDeletesTheOldOne)
{
    GMemDC s(2, 2, 8);
    s.Palette(new GdcPalette(16), true);
    auto *second = new GdcPalette(4);
    s.Palette(second, true);
    EXPECT_EQ(s.Palette(), second);
    // Detaching also deletes second, which s owned, so the test itself frees neither palette.
    s.Palette(nullptr);
    EXPECT_EQ(s.Palette(), nullptr);
}

TEST(SurfacePalette, AttachingTheSamePaletteAgainKeepsIt)
{
    GMemDC s(2, 2, 8);
    auto *palette = new GdcPalette(16);
    s.Palette(palette, true);
    // Deleting the old palette before comparing pointers would leave s holding freed memory, which
    // GetSize below would then read.
    s.Palette(palette, true);
    ASSERT_EQ(s.Palette(), palette);
    EXPECT_EQ(s.Palette()->GetSize(), 16);
}

TEST(SurfacePalette, ABorrowedPaletteIsLeftToItsOwner)
{
    GdcPalette palette(8);
    {
        GMemDC s(2, 2, 8);
        // This palette lives on the stack, so any delete by the surface would be an invalid free.
        s.Palette(&palette, false);
        s.Palette(nullptr);
        s.Palette(&palette, false);
    }
    EXPECT_EQ(palette.GetSize(), 8);
}

TEST(SurfacePalette, OwnershipCanBeTakenBack)
{
    auto *palette = new GdcPalette(8);
    {
        GMemDC s(2, 2, 8);
        s.Palette(palette, true);
        // Attaching the same pointer with false changes only the ownership, so the palette
        // outlives s and the test has to delete it.
        s.Palette(palette, false);
    }
    EXPECT_EQ(palette->GetSize(), 8);
    delete palette;
}

}  // namespace
