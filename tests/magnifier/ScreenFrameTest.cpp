// The stream's latest picture: rows as the stream lays them out, converted
// into a surface's colours, refused when they do not fit what was sent.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "magnifier/ScreenFrame.h"
#include "zul/core/GSurface.h"

namespace
{
// No pixel of Picture has this colour, since their blue is 200 and not 255, so finding it proves
// that nothing was copied there.
constexpr COLOUR Magenta = Rgb24(255, 0, 255);

// Pixel (x, y) of a 4 by 3 picture has red x * 10, green y * 10, blue 200;
// stride bytes a row, the padding filled with 0xEE.
std::vector<std::uint8_t> Picture(int stride, ScreenFrame::Order order)
{
    std::vector<std::uint8_t> bytes(std::size_t(stride) * 3, 0xEE);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++)
        {
            // Rows start stride bytes apart, not width * 4: at stride 24, pixel (1, 2) begins at
            // byte 52.
            std::uint8_t *p = &bytes[std::size_t(y) * stride + std::size_t(x) * 4];
            const std::uint8_t r = std::uint8_t(x * 10), g = std::uint8_t(y * 10), b = 200;
            p[0] = order == ScreenFrame::Order::Bgrx ? b : r;
            p[1] = g;
            p[2] = order == ScreenFrame::Order::Bgrx ? r : b;
            // The unused fourth byte is not zero, so a conversion that let it into the colour
            // would fail the comparison.
            p[3] = 0x55;
        }
    return bytes;
}

struct Layout
{
    int Stride;
    ScreenFrame::Order Order;
};

class FrameLayouts : public ::testing::TestWithParam<Layout>
{
};

// The expected value comes from setting the same colour on a 1 by 1 surface of the same depth.
// Whatever precision 16 bits lose is then lost on both sides, and the raw values can be compared
// exactly.
TEST_P(FrameLayouts, CapturesEveryPixelInTheSurfacesColours)
{
    ScreenFrame frame;
    const auto bytes = Picture(GetParam().Stride, GetParam().Order);
    ASSERT_TRUE(frame.Store(bytes.data(), bytes.size(), 4, 3, GetParam().Stride, GetParam().Order));
    for (int bits : {32, 24, 16})
    {
        GMemDC into(4, 3, bits);
        ASSERT_TRUE(frame.Capture(into, 0, 0));
        GMemDC expected(1, 1, bits);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 4; x++)
            {
                expected.Colour(Rgb24(x * 10, y * 10, 200), 24);
                expected.Set(0, 0);
                EXPECT_EQ(into.Get(x, y), expected.Get(0, 0)) << bits << " bits at " << x << "," << y;
            }
    }
}

// Four pixels fill 16 bytes, so that stride has no padding, while 20 and 24 add 4 and 8 bytes a
// row; a reader that ignored the stride would run into the 0xEE filling.
INSTANTIATE_TEST_SUITE_P(Rows, FrameLayouts,
                         ::testing::Values(Layout{16, ScreenFrame::Order::Bgrx}, Layout{24, ScreenFrame::Order::Bgrx},
                                           Layout{16, ScreenFrame::Order::Rgbx}, Layout{20, ScreenFrame::Order::Rgbx}),
                         [](const ::testing::TestParamInfo<Layout> &info) {
                             return (info.param.Order == ScreenFrame::Order::Bgrx ? "Bgrx" : "Rgbx") +
                                    std::to_string(info.param.Stride);
                         });

// The refused calls pass Rgbx bytes labelled as Bgrx. Had one been stored, pixel (3, 2) would read
// 200, 20, 30 instead of the 30, 20, 200 checked at the end.
TEST(ScreenFrame, RefusesRowsThatDoNotFitAndKeepsThePictureBefore)
{
    ScreenFrame frame;
    const auto good = Picture(16, ScreenFrame::Order::Bgrx);
    ASSERT_TRUE(frame.Store(good.data(), good.size(), 4, 3, 16, ScreenFrame::Order::Bgrx));
    const auto other = Picture(16, ScreenFrame::Order::Rgbx);
    // Three rows of 16 bytes need 48; this offers 47.
    EXPECT_FALSE(frame.Store(other.data(), other.size() - 1, 4, 3, 16, ScreenFrame::Order::Bgrx));  // short
    EXPECT_FALSE(frame.Store(other.data(), other.size(), 4, 3, 12, ScreenFrame::Order::Bgrx));      // narrow rows
    EXPECT_FALSE(frame.Store(other.data(), other.size(), 0, 3, 16, ScreenFrame::Order::Bgrx));
    EXPECT_FALSE(frame.Store(nullptr, 0, 4, 3, 16, ScreenFrame::Order::Bgrx));
    // The size asked for is 2^42 bytes, which wraps to 0 in 32 bits, so a check done in 32-bit
    // arithmetic would let it through.
    EXPECT_FALSE(frame.Store(other.data(), other.size(), 1 << 20, 1 << 20, 4 << 20, ScreenFrame::Order::Bgrx));
    GMemDC into(1, 1, 32);
    ASSERT_TRUE(frame.Capture(into, 3, 2));
    EXPECT_EQ(into.Get24(0, 0), Rgb24(30, 20, 200));
}

TEST(ScreenFrame, CopiesOnlyWhatLiesOnThePicture)
{
    ScreenFrame frame;
    GMemDC into(3, 3, 32);
    EXPECT_FALSE(frame.Capture(into, 0, 0));  // nothing sent yet
    const auto bytes = Picture(16, ScreenFrame::Order::Bgrx);
    ASSERT_TRUE(frame.Store(bytes.data(), bytes.size(), 4, 3, 16, ScreenFrame::Order::Bgrx));
    into.Colour(Magenta, 24);
    into.Rectangle(nullptr);
    // Surface pixel (x, y) takes picture pixel (x - 1, y + 1): (1, 0) shows (0, 1), while column 0
    // and row 2 fall outside and keep their magenta.
    ASSERT_TRUE(frame.Capture(into, -1, 1));
    EXPECT_EQ(into.Get24(0, 0), Magenta);
    EXPECT_EQ(into.Get24(1, 0), Rgb24(0, 10, 200));
    EXPECT_EQ(into.Get24(2, 1), Rgb24(10, 20, 200));
    EXPECT_EQ(into.Get24(1, 2), Magenta);  // below the last row
}

TEST(ScreenFrame, KeepsThePointerOnThePicture)
{
    ScreenFrame frame;
    int x = 0, y = 0;
    EXPECT_FALSE(frame.Cursor(x, y));
    const auto bytes = Picture(16, ScreenFrame::Order::Bgrx);
    ASSERT_TRUE(frame.Store(bytes.data(), bytes.size(), 4, 3, 16, ScreenFrame::Order::Bgrx));
    // Beyond the right edge and above the top: each coordinate is clamped on its own to the 4 by 3
    // picture, giving (3, 0).
    frame.StoreCursor(9, -2);
    ASSERT_TRUE(frame.Cursor(x, y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 0);
}
}  // namespace
