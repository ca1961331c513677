#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "inspector/streams/StreamBeginnings.h"

namespace
{

// What may begin at i, from the definition: an audio sync without a CRC, or two zero bytes.
bool MayBegin(const std::vector<std::uint8_t> &bytes, std::size_t i, std::size_t limit)
{
    if (i + 1 == limit)
        return bytes[i] == 0xFF || bytes[i] == 0x00;
    const std::uint8_t first = bytes[i], second = bytes[i + 1];
    return (first == 0xFF && (second & 0xE1) == 0xE1) || (first == 0 && second == 0);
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
    static const std::uint8_t kAlphabet[] = {0xFF, 0x00, 0xE1, 0xE0, 0xFB, 0xF3, 0x01, 0x1F, 0xFE};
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
            const std::size_t limit = size - random() % std::min<std::size_t>(size, 3);
            for (std::size_t n = 0; n < implementations.size(); ++n)
                for (std::size_t i = 0; i <= limit; ++i)
                    ASSERT_EQ(implementations[n](exact.get(), i, limit),
                              ReferenceNext(bytes, i, limit))
                        << "implementation " << n << ", density " << density << ", from " << i
                        << " below " << limit;
        }
}

}  // namespace
