// Unfiltering straight into surface order against unfiltering as stored and
// reordering after, on random rows: every byte value meets every filter, so
// Paeth's ties and Average's rounding come up. Rows sit in buffers of their
// exact size, so that a read or write past a row's end shows under ASan.
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "filters/PngUnfilter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Red, green, blue (and alpha) to blue, green, red (and alpha).
Bytes ToBgr(const Bytes &row, std::size_t bpp)
{
    Bytes out = row;
    for (std::size_t i = 0; i + bpp <= row.size(); i += bpp)
        std::swap(out[i], out[i + 2]);
    return out;
}

Bytes RandomRow(std::mt19937 &random, std::size_t size)
{
    Bytes row(size);
    for (std::uint8_t &byte : row)
        byte = std::uint8_t(random());
    return row;
}

// A copy of bytes in a heap block of exactly their size.
std::unique_ptr<std::uint8_t[]> Exact(const Bytes &bytes)
{
    auto block = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.get());
    return block;
}

TEST(UnfilterToBgr, MatchesUnfilteringAsStoredThenReordering)
{
    if (!UNFILTER_TO_BGR)
        GTEST_SKIP() << "not built for this processor";
    std::mt19937 random(5);
    for (std::size_t bpp : {3, 4})
        for (int type = 0; type <= 5; ++type)  // 5: unknown, read as None
            for (std::size_t pixels : {1, 2, 3, 5, 16, 17, 64}) {
                SCOPED_TRACE(testing::Message() << "bpp " << bpp << ", type " << type << ", " << pixels << " pixels");
                const std::size_t n = pixels * bpp;
                for (const bool firstRow : {true, false}) {
                    const Bytes raw = RandomRow(random, n), prior = firstRow ? Bytes(n) : RandomRow(random, n);
                    Bytes expected(n);
                    Unfilter(type, raw.data(), prior.data(), expected.data(), n, bpp);
                    const auto rawBlock = Exact(raw), priorBlock = Exact(ToBgr(prior, bpp)), outBlock = Exact(Bytes(n));
                    UnfilterToBgr(type, rawBlock.get(), priorBlock.get(), outBlock.get(), pixels, bpp);
                    EXPECT_EQ(Bytes(outBlock.get(), outBlock.get() + n), ToBgr(expected, bpp));
                }
            }
}

} // namespace
