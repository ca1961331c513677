// Stored TIFF rows turned into surface rows, on every short width, where
// the pixels handled in groups meet the ones handled one by one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "filters/TiffLayout.h"

namespace
{

TEST(TiffLayout, RgbRowsOfEveryShortWidthBecomeBgr)
{
    TiffLayout layout;
    layout.samples = 3;
    for (int width = 1; width <= 40; ++width)
    {
        // Exactly the row: the sanitizer builds catch any byte touched past it.
        std::vector<std::uint8_t> row(std::size_t(width) * 3);
        for (std::size_t i = 0; i < row.size(); ++i)
            row[i] = std::uint8_t(i * 7 + 1);
        const std::vector<std::uint8_t> stored = row;
        layout.ToSurface(row.data(), row.data(), width);
        for (int x = 0; x < width; ++x)
        {
            const std::uint8_t *in = &stored[std::size_t(x) * 3], *out = &row[std::size_t(x) * 3];
            ASSERT_EQ(out[0], in[2]) << "width " << width << ", pixel " << x;
            ASSERT_EQ(out[1], in[1]) << "width " << width << ", pixel " << x;
            ASSERT_EQ(out[2], in[0]) << "width " << width << ", pixel " << x;
        }
    }
}

}  // namespace
