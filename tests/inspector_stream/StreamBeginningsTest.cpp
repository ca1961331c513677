#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "inspector/streams/StreamBeginnings.h"

namespace
{

// What may begin at i, from the definition: an audio sync with a possible
// bit-rate index, or a start code prefix; near limit, as far as the bytes go.
bool MayBegin(const std::vector<std::uint8_t> &bytes, std::size_t i, std::size_t limit)
{
    const std::size_t have = limit - i;
    const bool sync = bytes[i] == 0xFF && (have < 2 || (bytes[i + 1] & 0xE0) == 0xE0) &&
                      (have < 3 || ((bytes[i + 2] >> 4) != 0 && (bytes[i + 2] >> 4) != 15));
    const bool prefix = bytes[i] == 0 && (have < 2 || bytes[i + 1] == 0) && (have < 3 || bytes[i + 2] == 1);
    return sync || prefix;
}

std::size_t ReferenceNext(const std::vector<std::uint8_t> &bytes, std::size_t i, std::size_t limit)
{
    while (i < limit && !MayBegin(bytes, i, limit))
        ++i;
    return i;
}

// Bytes that sit close to both patterns, in sparse or dense mixes, so every
// lane, block and tail of the vector loops meets marks and near misses.
std::vector<std::uint8_t> NearMisses(std::mt19937 &random, std::size_t size, unsigned density)
{
    static const std::uint8_t kAlphabet[] = {0xFF, 0x00, 0xE1, 0xE0, 0xFB, 0xF3, 0x01, 0x1F, 0xFE,
                                             0x0F, 0x10, 0xEF, 0xF0, 0x02};
    std::vector<std::uint8_t> bytes(size);
    for (auto &byte : bytes)
        byte = random() % 100 < density ? kAlphabet[random() % sizeof kAlphabet]
                                         : std::uint8_t(0x40 + random() % 0x40);
    return bytes;
}

TEST(StreamBeginnings, EveryImplementationFindsWhatTheDefinitionSays)
{
    const auto implementations = NextBeginningImplementations();
    ASSERT_GE(implementations.size(), 2u);
    std::mt19937 random(31);
    for (unsigned density : {1u, 5u, 30u, 100u})
        for (int round = 0; round < 40; ++round)
        {
            const std::size_t size = 1 + random() % 700;
            const auto bytes = NearMisses(random, size, density);
            // In a buffer of its exact size, so that a read past limit is caught.
            auto exact = std::make_unique<std::uint8_t[]>(size);
            std::copy(bytes.begin(), bytes.end(), exact.get());
            const std::size_t limit = size - random() % std::min<std::size_t>(size, 4);
            for (std::size_t n = 0; n < implementations.size(); ++n)
                for (std::size_t i = 0; i <= limit; ++i)
                    ASSERT_EQ(implementations[n](exact.get(), i, limit),
                              ReferenceNext(bytes, i, limit))
                        << "implementation " << n << ", density " << density << ", from " << i
                        << " below " << limit;
        }
}

}  // namespace
