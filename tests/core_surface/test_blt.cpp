// Copying between surfaces: depth conversion, clipping on both surfaces,
// copies within one surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>

#include "SurfaceTestUtil.h"
#include "zul/core/GSurface.h"

namespace {

// Colours that every depth holds exactly.
const COLOUR Exact[] = {Rgb24(0, 0, 0),     Rgb24(255, 255, 255), Rgb24(255, 0, 0), Rgb24(0, 255, 0),
                        Rgb24(0, 0, 255),   Rgb24(255, 255, 0),   Rgb24(0, 255, 255)};
constexpr int ExactCount = 7;

// The Exact colours in another order, so that a copy into an 8-bit surface
// must look colours up instead of copying indices.
GdcPalette *ShuffledPalette()
{
    auto *palette = new GdcPalette(ExactCount);
    for (int i = 0; i < ExactCount; i++)
    {
        COLOUR c = Exact[(i * 3 + 2) % ExactCount];
        *(*palette)[i] = {std::uint8_t(R24(c)), std::uint8_t(G24(c)), std::uint8_t(B24(c))};
    }
    return palette;
}

void FillExactPattern(GSurface &s)
{
    for (int y = 0; y < s.Y(); y++)
        for (int x = 0; x < s.X(); x++)
        {
            s.Colour(Exact[(x + 2 * y) % ExactCount], 24);
            s.Set(x, y);
        }
}

TEST(SurfaceBlt, ConvertsBetweenEveryPairOfDepths)
{
    const int depths[] = {8, 15, 16, 24, 32};
    for (int from : depths)
        for (int to : depths)
        {
            SCOPED_TRACE(testing::Message() << from << " to " << to << " bits");
            GMemDC source(9, 4, from), target(9, 4, to);
            if (from == 8)
                source.Palette(ShuffledPalette());
            if (to == 8)
                target.Palette(ShuffledPalette());
            FillExactPattern(source);
            target.Blt(0, 0, &source);
            for (int y = 0; y < 4; y++)
                for (int x = 0; x < 9; x++)
                {
                    ASSERT_EQ(source.Get24(x, y), Exact[(x + 2 * y) % ExactCount]) << x << "," << y;
                    ASSERT_EQ(target.Get24(x, y), source.Get24(x, y)) << x << "," << y;
                }
        }
}

struct PixelCase
{
    int fromBits;
    COLOUR fromRaw;
    int toBits;
    COLOUR toRaw;
};

TEST(SurfaceBlt, ConvertsSinglePixels)
{
    const PixelCase cases[] = {
        {8, 0x40, 24, 0x404040},       // no palette: indices are grey levels
        {8, 0x40, 16, 0x4208},
        {24, Rgb24(255, 0, 0), 8, 77},  // and grey levels without a target palette
        {32, 0x80123456, 32, 0x80123456},  // alpha kept between 32-bit surfaces
        {24, 0x123456, 32, 0xFF123456},    // and opaque when the source has none
        {16, 0xF800, 32, 0xFF0000FF},
        {32, 0x00FFFFFF, 24, 0xFFFFFF},
        {24, Rgb24(0x12, 0x34, 0x56), 15, 0x08CA},
        {24, Rgb24(0x12, 0x34, 0x56), 16, 0x11AA},
        {15, 0x7FFF, 16, 0xFFFF},
        {16, 0x07E0, 15, 0x03E0},
    };
    for (const PixelCase &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fromBits << " to " << c.toBits << " bits, 0x" << std::hex << c.fromRaw);
        GMemDC source(2, 1, c.fromBits), target(2, 1, c.toBits);
        source.Colour(c.fromRaw, 0);
        source.Set(1, 0);
        target.Blt(0, 0, &source);
        EXPECT_EQ(target.Get(1, 0), c.toRaw);
        // a cleared pixel is black, and opaque once it gains alpha
        EXPECT_EQ(target.Get(0, 0), c.toBits == 32 && c.fromBits != 32 ? 0xFF000000u : 0u);
    }
}

TEST(SurfaceBlt, AnEightBitTargetGetsTheNearestEntryOfItsPalette)
{
    const std::uint8_t rgb[] = {0, 0, 0, 255, 255, 255, 200, 30, 30, 20, 20, 180};
    GMemDC source(4, 1, 24), target(4, 1, 8);
    target.Palette(new GdcPalette(4, rgb));
    const COLOUR colours[] = {Rgb24(40, 40, 40), Rgb24(255, 0, 0), Rgb24(0, 0, 255), Rgb24(230, 230, 230)};
    for (int x = 0; x < 4; x++)
    {
        source.Colour(colours[x], 24);
        source.Set(x, 0);
    }
    target.Blt(0, 0, &source);
    EXPECT_EQ(target.Get(0, 0), 0u);
    EXPECT_EQ(target.Get(1, 0), 2u);
    EXPECT_EQ(target.Get(2, 0), 3u);
    EXPECT_EQ(target.Get(3, 0), 1u);
}

TEST(SurfaceBlt, EightToEightBitsCopiesIndicesAndLeavesPalettesAlone)
{
    GMemDC source(2, 1, 8), target(2, 1, 8);
    auto *sourcePalette = new GdcPalette(256), *targetPalette = new GdcPalette(2);
    source.Palette(sourcePalette);
    target.Palette(targetPalette);
    source.Colour(200, 0);
    source.Set(0, 0);
    target.Blt(0, 0, &source);
    EXPECT_EQ(target.Get(0, 0), 200u);
    EXPECT_EQ(target.Palette(), targetPalette);
    EXPECT_EQ(source.Palette(), sourcePalette);
}

struct ClipCase
{
    int x, y;
    std::optional<GRegion> region;
};

// What the target pixel (tx, ty) must show after Blt(x, y, source, region),
// worked out pixel by pixel from the definition.
std::optional<COLOUR> Expected(const GSurface &source, const ClipCase &c, int tx, int ty)
{
    GRegion wanted = c.region.value_or(GRegion(0, 0, source.X() - 1, source.Y() - 1));
    std::int64_t sx = std::int64_t(tx) - c.x + wanted.x1, sy = std::int64_t(ty) - c.y + wanted.y1;
    bool inRegion = sx >= wanted.x1 && sx <= wanted.x2 && sy >= wanted.y1 && sy <= wanted.y2;
    bool inSource = sx >= 0 && sx < source.X() && sy >= 0 && sy < source.Y();
    if (!inRegion || !inSource)
        return std::nullopt;
    return source.Get24(int(sx), int(sy));
}

TEST(SurfaceBlt, ClipsOnBothSurfacesAtEveryEdge)
{
    const ClipCase cases[] = {
        {0, 0, {}},
        {1, 1, {}},
        {-2, -1, {}},
        {4, 3, {}},
        {5, 4, {}},
        {6, 0, {}},
        {-4, 0, {}},
        {0, -3, {}},
        {0, 0, GRegion(1, 1, 2, 2)},
        {5, 4, GRegion(1, 1, 2, 2)},
        {-1, -1, GRegion(1, 1, 2, 2)},
        {0, 0, GRegion(-2, -1, 5, 1)},  // region partly outside the source
        {1, 1, GRegion(3, 2, 10, 10)},
        {-3, 2, GRegion(-1, -1, 2, 0)},
        {0, 0, GRegion(2, 2, 1, 1)},  // invalid region
        {INT_MAX, 0, {}},
        {INT_MIN, INT_MIN, {}},
        {INT_MAX, INT_MAX, GRegion(INT_MIN, INT_MIN, 2, 2)},
        {0, 0, GRegion(INT_MIN, INT_MIN, INT_MAX, INT_MAX)},
        {INT_MIN, 0, GRegion(INT_MIN, 0, INT_MAX, 2)},
    };
    const std::pair<int, int> depths[] = {{8, 8}, {24, 32}, {16, 24}, {32, 32}};
    for (auto [fromBits, toBits] : depths)
    {
        GMemDC source(4, 3, fromBits);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 4; x++)
            {
                int i = 1 + x + 4 * y;
                source.Colour(fromBits == 8 ? COLOUR(i) : Rgb24(i * 17, 255 - i * 9, i * 3), fromBits == 8 ? 0 : 24);
                source.Set(x, y);
            }
        for (const ClipCase &c : cases)
        {
            SCOPED_TRACE(testing::Message() << fromBits << " to " << toBits << " bits at " << c.x << "," << c.y);
            GMemDC target(6, 5, toBits);
            target.Colour(0xFFFFFF, 24);
            target.Rectangle(nullptr);
            target.Blt(c.x, c.y, &source, c.region ? &*c.region : nullptr);
            for (int ty = 0; ty < 5; ty++)
                for (int tx = 0; tx < 6; tx++)
                {
                    ASSERT_EQ(target.Get24(tx, ty), Expected(source, c, tx, ty).value_or(0xFFFFFF))
                        << tx << "," << ty;
                }
        }
    }
}

TEST(SurfaceBlt, RespectsRowStepsAndLeavesPaddingAlone)
{
    GMemDC source, target;
    ASSERT_TRUE(source.Create(3, 2, 24, 16, false));
    ASSERT_TRUE(target.Create(3, 2, 24, 12, false));
    source.Colour(0x010203, 24);
    source.Rectangle(nullptr);
    target.Blt(0, 0, &source);
    EXPECT_EQ(Picture(target, 0x010203), "###\n###\n");
    for (int y = 0; y < 2; y++)
        for (int i = 9; i < 12; i++)
            EXPECT_EQ(target[y][i], 0);
}

TEST(SurfaceBlt, CopiesWithinOneSurfaceAsIfFromACopy)
{
    GMemDC s(8, 1, 8);
    auto reset = [&] {
        for (int x = 0; x < 8; x++)
        {
            s.Colour(COLOUR(x), 0);
            s.Set(x, 0);
        }
    };
    auto row = [&] {
        std::string text;
        for (int x = 0; x < 8; x++)
            text += char('0' + s.Get(x, 0));
        return text;
    };
    reset();
    GRegion left(0, 0, 5, 0), right(2, 0, 7, 0);
    s.Blt(2, 0, &s, &left);
    EXPECT_EQ(row(), "01012345");
    reset();
    s.Blt(0, 0, &s, &right);
    EXPECT_EQ(row(), "23456767");

    GMemDC square(3, 3, 24);
    for (int i = 0; i < 9; i++)
    {
        square.Colour(COLOUR(i + 1), 0);
        square.Set(i % 3, i / 3);
    }
    square.Blt(1, 1, &square);
    EXPECT_EQ(square.Get(1, 1), 1u);
    EXPECT_EQ(square.Get(2, 2), 5u);
    EXPECT_EQ(square.Get(2, 1), 2u);
    EXPECT_EQ(square.Get(0, 2), 7u);
}

TEST(SurfaceBlt, NullAndEmptySourcesChangeNothing)
{
    GMemDC target(2, 2, 24), empty;
    target.Blt(0, 0, nullptr);
    target.Blt(0, 0, &empty);
    EXPECT_EQ(target.Get(0, 0), 0u);
}

}  // namespace
