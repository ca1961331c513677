#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "inspector/streams/GMpegAudioHeader.h"
#include "inspector/streams/StreamBeginnings.h"

namespace
{

// What begins at bytes[0..3], from the definition: a header the header
// parser accepts, unless start codes alone are sought, or the start code of
// a picture, sequence header or extension.
bool Begins(const std::uint8_t *bytes, Sought sought)
{
    if (GMpegAudioHeader::Parse(bytes))
        return sought == Sought::FRAMES_AND_START_CODES;
    return bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 &&
           (bytes[3] == 0x00 || bytes[3] == 0xB3 || bytes[3] == 0xB5);
}

// Whether something may begin at each position below limit; near limit, when
// some bytes after it complete the bytes before it (tried one by one).
std::vector<bool> MayBegin(const std::vector<std::uint8_t> &bytes, std::size_t limit, Sought sought)
{
    std::vector<bool> may(limit);
    for (std::size_t i = 0; i < limit; ++i)
    {
        std::uint8_t four[4] = {};
        const std::size_t have = std::min<std::size_t>(limit - i, 4);
        std::copy_n(bytes.begin() + std::ptrdiff_t(i), have, four);
        if (have == 4 || (four[0] != 0x00 && four[0] != 0xFF))
        {
            may[i] = have == 4 && Begins(four, sought);
            continue;
        }
        for (unsigned rest = 0; rest < (1u << (8 * (4 - have))) && !may[i]; ++rest)
        {
            for (std::size_t k = have; k < 4; ++k)
                four[k] = std::uint8_t(rest >> (8 * (k - have)));
            may[i] = Begins(four, sought);
        }
    }
    return may;
}

std::size_t ReferenceNext(const std::vector<bool> &may, std::size_t i)
{
    while (i < may.size() && !may[i])
        ++i;
    return i;
}

// What a search found from i agrees with the definition: the first position,
// and every position up to where the search goes on, none at or past the limit.
testing::AssertionResult AgreesWith(const std::vector<bool> &may, std::size_t i, Beginnings found)
{
    if (found.first != ReferenceNext(may, i))
        return testing::AssertionFailure() << "first " << found.first << ", expected " << ReferenceNext(may, i);
    if (found.first == may.size())
        return found.mask == 0 && found.searched == may.size()
                   ? testing::AssertionSuccess()
                   : testing::AssertionFailure() << "a mask or a search going on past the limit";
    if (!(found.mask & 1) || found.searched <= found.first || found.searched > may.size() ||
        found.searched - found.first > 64)
        return testing::AssertionFailure() << "bit 0 clear or searched " << found.searched << " out of place";
    for (std::size_t k = 0; k < found.searched - found.first; ++k)
        if (bool((found.mask >> k) & 1) != may[found.first + k])
            return testing::AssertionFailure() << "bit " << k << " of the mask is wrong";
    if (found.searched - found.first < 64 && (found.mask >> (found.searched - found.first)))
        return testing::AssertionFailure() << "bits past where the search goes on";
    return testing::AssertionSuccess();
}

// Bytes that sit close to both patterns, in sparse or dense mixes, so every
// lane, block and tail of the vector loops meets marks and near misses.
std::vector<std::uint8_t> NearMisses(std::mt19937 &random, std::size_t size, unsigned density)
{
    static const std::uint8_t kAlphabet[] = {0xFF, 0x00, 0xE1, 0xE0, 0xFB, 0xF3, 0x01, 0x1F, 0xFE, 0x0F,
                                             0x10, 0xEF, 0xF0, 0x02, 0x90, 0x64, 0xB3, 0xB5, 0x9C, 0xEB,
                                             0xB1, 0xB7, 0xB4, 0xF5};
    std::vector<std::uint8_t> bytes(size);
    for (auto &byte : bytes)
        byte = random() % 100 < density ? kAlphabet[random() % sizeof kAlphabet]
                                         : std::uint8_t(0x40 + random() % 0x40);
    return bytes;
}

class StreamBeginnings : public testing::TestWithParam<Sought>
{
};

TEST_P(StreamBeginnings, EveryImplementationFindsWhatTheDefinitionSays)
{
    const auto implementations = NextBeginningsImplementations(GetParam());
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
            const std::size_t limit = size - random() % std::min<std::size_t>(size, 5);
            const std::vector<bool> may = MayBegin(bytes, limit, GetParam());
            for (std::size_t n = 0; n < implementations.size(); ++n)
                for (std::size_t i = 0; i <= limit; ++i)
                    ASSERT_TRUE(AgreesWith(may, i, implementations[n](exact.get(), i, limit)))
                        << "implementation " << n << ", density " << density << ", from " << i
                        << " below " << limit;
        }
}

INSTANTIATE_TEST_SUITE_P(Sought, StreamBeginnings,
                         testing::Values(Sought::FRAMES_AND_START_CODES, Sought::START_CODES),
                         [](const testing::TestParamInfo<Sought> &info) {
                             return info.param == Sought::START_CODES ? "StartCodes" : "FramesAndStartCodes";
                         });

}  // namespace
