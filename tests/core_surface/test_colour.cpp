// Colour values across depths: CBit and the drawing colour of a surface.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zul/core/GSurface.h"

namespace {

struct CBitCase
{
    int bits;
    COLOUR colour;
    int fromBits;
    COLOUR expected;
};

TEST(CBit, ConvertsBetweenDepths)
{
    const CBitCase cases[] = {
        {16, Rgb24(255, 255, 255), 24, 0xFFFF},
        {16, Rgb24(255, 0, 0), 24, 0xF800},
        {16, Rgb24(0, 255, 0), 24, 0x07E0},
        {16, Rgb24(0, 0, 255), 24, 0x001F},
        {15, Rgb24(255, 0, 0), 24, 0x7C00},
        {15, Rgb24(0, 255, 0), 24, 0x03E0},
        {15, Rgb24(0, 0, 255), 24, 0x001F},
        {16, Rgb24(0x12, 0x34, 0x56), 24, 0x11AA},
        {15, Rgb24(0x12, 0x34, 0x56), 24, 0x08CA},
        {24, 0x0000FF, 24, 0x0000FF},  // red stays in the low byte
        {24, 0x7F123456, 24, 0x123456},
        {32, 0x123456, 24, 0xFF123456},  // a colour without alpha becomes opaque
        {24, 0x80123456, 32, 0x123456},
        {32, 0x80123456, 32, 0x80123456},
        {24, 0xF800, 16, 0x0000FF},
        {24, 0x07E0, 16, 0x00FF00},
        {24, 0x001F, 16, 0xFF0000},
        {24, 0x8410, 16, Rgb24(0x84, 0x82, 0x84)},
        {24, 0x7C00, 15, 0x0000FF},
        {24, 0x03E0, 15, 0x00FF00},
        {16, 0x7C00, 15, 0xF800},
        {15, 0x07E0, 16, 0x03E0},
        {32, 0xFFFF, 16, 0xFFFFFFFF},
        {8, Rgb24(255, 255, 255), 24, 255},
        {8, 0, 24, 0},
        {8, Rgb24(255, 0, 0), 24, 77},
        {8, Rgb24(0x12, 0x34, 0x56), 24, 46},
        {24, 0x80, 8, 0x808080},
        {7, 0xFFFFFF, 24, 0},   // not a surface depth
        {24, 0xFFFFFF, 12, 0},  // not a colour depth
    };
    for (const CBitCase &c : cases)
        EXPECT_EQ(CBit(c.bits, c.colour, c.fromBits), c.expected)
            << "CBit(" << c.bits << ", 0x" << std::hex << c.colour << ", " << std::dec << c.fromBits << ")";
}

TEST(CBit, SixteenBitsFollowTheThumbnailTableFormula)
{
    for (int r = 0; r < 256; r += 5)
        for (int g = 0; g < 256; g += 3)
            for (int b = 0; b < 256; b += 7)
                ASSERT_EQ(CBit(16, Rgb24(r, g, b), 24), COLOUR((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3));
}

TEST(CBit, PackedValuesSurviveARoundTripThroughTwentyFourBits)
{
    for (COLOUR v = 0; v <= 0xFFFF; v++)
    {
        ASSERT_EQ(CBit(16, CBit(24, v, 16), 24), v);
        if (v <= 0x7FFF)
        {
            ASSERT_EQ(CBit(15, CBit(24, v, 15), 24), v);
        }
    }
}

struct DepthCase
{
    int bits;
    COLOUR raw;                        // Colour(Rgb24(0x12, 0x34, 0x56), 24)
    std::vector<std::uint8_t> memory;  // the pixel's bytes
    COLOUR colour24;                   // Get24 of that pixel
};

TEST(SurfaceColour, StoresEachDepthInItsLayout)
{
    const COLOUR colour = Rgb24(0x12, 0x34, 0x56);
    const DepthCase cases[] = {
        {8, 46, {46}, Rgb24(46, 46, 46)},  // no palette: a grey level
        {15, 0x08CA, {0xCA, 0x08}, Rgb24(0x10, 0x31, 0x52)},
        {16, 0x11AA, {0xAA, 0x11}, Rgb24(0x10, 0x34, 0x52)},
        {24, 0x563412, {0x56, 0x34, 0x12}, colour},
        {32, 0xFF563412, {0x56, 0x34, 0x12, 0xFF}, colour},
    };
    for (const DepthCase &c : cases)
    {
        SCOPED_TRACE(c.bits);
        GMemDC s(4, 3, c.bits);
        s.Colour(colour, 24);
        EXPECT_EQ(s.Colour(), c.raw);
        s.Set(2, 1);
        EXPECT_EQ(s.Get(2, 1), c.raw);
        EXPECT_EQ(s.Get24(2, 1), c.colour24);
        const std::uint8_t *pixel = s[1] + 2 * c.memory.size();
        EXPECT_EQ(std::vector<std::uint8_t>(pixel, pixel + c.memory.size()), c.memory);
        EXPECT_EQ(s.Get(1, 1), 0u);
        EXPECT_EQ(s.Get(3, 1), 0u);
    }
}

TEST(SurfaceColour, RawValuesAreMaskedToTheDepth)
{
    const std::pair<int, COLOUR> cases[] = {
        {8, 0x78}, {15, 0x5678}, {16, 0x5678}, {24, 0x345678}, {32, 0x12345678}};
    for (auto [bits, expected] : cases)
    {
        GMemDC s(2, 2, bits);
        s.Colour(0x12345678, 0);
        s.Set(0, 0);
        EXPECT_EQ(s.Get(0, 0), expected) << bits;
    }
}

TEST(SurfaceColour, ColourReturnsThePreviousRawColour)
{
    GMemDC s(1, 1, 16);
    EXPECT_EQ(s.Colour(0xFFFFFF, 24), 0u);
    EXPECT_EQ(s.Colour(0x1234, 0), 0xFFFFu);
    EXPECT_EQ(s.Colour(), 0x1234u);
}

TEST(SurfaceColour, EightBitsTakeTheNearestPaletteEntry)
{
    const std::uint8_t rgb[] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    GMemDC s(2, 2, 8);
    s.Palette(new GdcPalette(5, rgb));
    s.Colour(Rgb24(250, 10, 10), 24);
    EXPECT_EQ(s.Colour(), 1u);
    s.Colour(Rgb24(200, 220, 210), 24);
    EXPECT_EQ(s.Colour(), 4u);
    s.Colour(0xFF00FF00u, 32);
    s.Set(1, 1);
    EXPECT_EQ(s.Get(1, 1), 2u);
    EXPECT_EQ(s.Get24(1, 1), Rgb24(0, 255, 0));
    s.Colour(3, 8);  // an index stays an index
    EXPECT_EQ(s.Colour(), 3u);
}

TEST(SurfaceColour, AnIndexOnADeeperSurfaceIsLookedUpInItsPalette)
{
    const std::uint8_t rgb[] = {0, 0, 0, 0x10, 0x20, 0x30};
    GMemDC s(1, 1, 24);
    s.Colour(0x40, 8);  // no palette: grey
    EXPECT_EQ(s.Colour(), 0x404040u);
    s.Palette(new GdcPalette(2, rgb));
    s.Colour(1, 8);
    EXPECT_EQ(s.Colour(), Rgb24(0x10, 0x20, 0x30));
    s.Colour(9, 8);  // outside the palette
    EXPECT_EQ(s.Colour(), 0u);
}

TEST(SurfaceColour, EightBitGet24UsesThePaletteOrGreyLevels)
{
    GMemDC s(3, 1, 8);
    s.Colour(7, 0);
    s.Set(0, 0);
    s.Colour(200, 0);
    s.Set(1, 0);
    EXPECT_EQ(s.Get24(0, 0), 0x070707u);
    const std::uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    s.Palette(new GdcPalette(8, rgb));
    EXPECT_EQ(s.Get24(0, 0), Rgb24(22, 23, 24));
    EXPECT_EQ(s.Get24(1, 0), 0u);  // index beyond the palette
    EXPECT_EQ(s.Get24(2, 0), Rgb24(1, 2, 3));
    EXPECT_EQ(s.Get24(3, 0), 0u);  // outside the surface
}

}  // namespace
