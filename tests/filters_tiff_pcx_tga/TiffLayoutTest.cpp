// Stored TIFF rows turned into surface rows, on every short width, where
// the pixels handled in groups meet the ones handled one by one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "filters/TiffLayout.h"

namespace
{

// The surface row a stored RGB row should give, one pixel at a time.
std::vector<std::uint8_t> ExpectedBgr(const std::vector<std::uint8_t> &stored, bool predictor)
{
    std::vector<std::uint8_t> out(stored.size());
    std::uint8_t sums[3] = {0, 0, 0};
    for (std::size_t at = 0; at < stored.size(); at += 3)
    {
        for (int c = 0; c < 3; ++c)
            sums[c] = predictor ? std::uint8_t(sums[c] + stored[at + c]) : stored[at + c];
        out[at] = sums[2], out[at + 1] = sums[1], out[at + 2] = sums[0];
    }
    return out;
}

TEST(TiffLayout, RgbRowsOfEveryShortWidthBecomeBgr)
{
    for (const bool predictor : {false, true})
    {
        TiffLayout layout;
        layout.samples = 3;
        layout.predictor = predictor;
        for (int width = 1; width <= 40; ++width)
        {
            // Exactly the row: the sanitizer builds catch any byte touched past it.
            std::vector<std::uint8_t> row(std::size_t(width) * 3);
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = std::uint8_t(i * 7 + 1 + (i * i) % 251);
            const std::vector<std::uint8_t> expected = ExpectedBgr(row, predictor);
            layout.ToSurface(row.data(), row.data(), width);
            ASSERT_EQ(row, expected) << "width " << width << (predictor ? ", predictor" : "");
        }
    }
}

}  // namespace
