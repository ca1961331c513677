#include "inspector/streams/StreamBeginnings.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARVEL_X86_DISPATCH 1
#endif

namespace
{

// Three bytes decide: an audio sync is 0xFF, a byte with its top three bits
// set and a byte whose bit-rate index (its high nibble) is neither 0 nor 15;
// a start code prefix is 00 00 01. Runs of 0xFF and of zero bytes (the bulk of
// padded or sparse files) begin nothing, so every content costs alike.
bool BeginsAt(const std::uint8_t *bytes)
{
    const std::uint8_t b0 = bytes[0], b1 = bytes[1], b2 = bytes[2];
    const bool sync = b0 == 0xFF && (b1 & 0xE0) == 0xE0 && std::uint8_t(b2 + 0x10) >= 0x20;
    return sync || (b0 == 0 && b1 == 0 && b2 == 1);
}

// The positions left over by the block loops, one at a time. The last two
// positions before limit go by the bytes below limit alone.
std::size_t NextBeginningBytewise(const std::uint8_t *bytes, std::size_t i, std::size_t limit)
{
    for (; i + 2 < limit; ++i)
        if (BeginsAt(bytes + i))
            return i;
    for (; i < limit; ++i)
    {
        const std::uint8_t b0 = bytes[i];
        if (b0 != 0xFF && b0 != 0x00)
            continue;
        if (i + 1 == limit || (b0 == 0xFF ? (bytes[i + 1] & 0xE0) == 0xE0 : bytes[i + 1] == 0))
            return i;
    }
    return limit;
}

// Sixteen positions at a time in the compiler's portable vectors, for any
// processor.
using Lanes = std::uint8_t __attribute__((vector_size(16)));

Lanes LoadLanes(const std::uint8_t *bytes)
{
    Lanes lanes;
    std::memcpy(&lanes, bytes, sizeof lanes);
    return lanes;
}

// Reads bytes[0, 18).
Lanes BeginningsAt(const std::uint8_t *bytes)
{
    const Lanes b0 = LoadLanes(bytes), b1 = LoadLanes(bytes + 1), b2 = LoadLanes(bytes + 2);
    const auto sync = (b0 == 0xFF) & ((b1 & 0xE0) == 0xE0) & (Lanes(b2 + 0x10) >= 0x20);
    const auto startCode = (b0 | b1 | (b2 ^ 1)) == 0;
    return Lanes(sync | startCode);
}

std::size_t FirstMarked(const Lanes &marks)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &marks, sizeof halves);
    const bool low = halves[0] != 0;
    const std::uint64_t half = low ? halves[0] : halves[1];
    const int bits = std::endian::native == std::endian::little ? std::countr_zero(half)
                                                                  : std::countl_zero(half);
    return (low ? 0 : 8) + std::size_t(bits) / 8;
}

bool AnyMarked(const Lanes &marks)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &marks, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// Blocks of 64 positions read 66 bytes.
constexpr std::size_t BLOCK = 64, BLOCK_READS = BLOCK + 2;

std::size_t NextBeginningPortable(const std::uint8_t *bytes, std::size_t i, std::size_t limit)
{
    constexpr std::size_t LANES = sizeof(Lanes);
    for (; i + BLOCK_READS <= limit; i += BLOCK)
    {
        const Lanes marks[4] = {BeginningsAt(bytes + i), BeginningsAt(bytes + i + LANES),
                                BeginningsAt(bytes + i + 2 * LANES),
                                BeginningsAt(bytes + i + 3 * LANES)};
        if (!AnyMarked(marks[0] | marks[1] | marks[2] | marks[3]))
            continue;
        for (std::size_t k = 0; k < 4; ++k)
            if (AnyMarked(marks[k]))
                return i + k * LANES + FirstMarked(marks[k]);
    }
    return NextBeginningBytewise(bytes, i, limit);
}

#ifdef TARVEL_X86_DISPATCH

// Thirty-two positions at a time. A sync is where min(b0, b1 | 0x1F, b2 ok)
// is 0xFF and a start code prefix where max(b0, b1, b2 ^ 1) is 0, so two
// blocks fold into one test.
struct Avx2Marks
{
    __m256i sync;   // 0xFF where a sync may begin
    __m256i zeros;  // 0x00 where a start code prefix begins
};

__attribute__((target("avx2"))) inline Avx2Marks Avx2MarksAt(const std::uint8_t *bytes)
{
    const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes));
    const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + 1));
    const __m256i b2 = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + 2));
    // A bit-rate index of 1 to 14: b2 + 0x10 (wrapping) is 0x20 or more.
    const __m256i shifted = _mm256_add_epi8(b2, _mm256_set1_epi8(0x10));
    const __m256i rateOk = _mm256_cmpeq_epi8(_mm256_max_epu8(shifted, _mm256_set1_epi8(0x20)), shifted);
    const __m256i sync = _mm256_min_epu8(b0, _mm256_or_si256(b1, _mm256_set1_epi8(0x1F)));
    return {_mm256_min_epu8(sync, rateOk),
            _mm256_max_epu8(_mm256_max_epu8(b0, b1), _mm256_xor_si256(b2, _mm256_set1_epi8(1)))};
}

__attribute__((target("avx2"))) inline std::uint32_t Avx2Mask(const Avx2Marks &marks)
{
    const __m256i sync = _mm256_cmpeq_epi8(marks.sync, _mm256_set1_epi8(char(0xFF)));
    const __m256i zeros = _mm256_cmpeq_epi8(marks.zeros, _mm256_setzero_si256());
    return std::uint32_t(_mm256_movemask_epi8(_mm256_or_si256(sync, zeros)));
}

__attribute__((target("avx2"))) std::size_t NextBeginningAvx2(const std::uint8_t *bytes,
                                                               std::size_t i, std::size_t limit)
{
    for (; i + BLOCK_READS <= limit; i += BLOCK)
    {
        const Avx2Marks low = Avx2MarksAt(bytes + i), high = Avx2MarksAt(bytes + i + 32);
        const Avx2Marks both = {_mm256_max_epu8(low.sync, high.sync),
                                _mm256_min_epu8(low.zeros, high.zeros)};
        if (Avx2Mask(both) == 0)
            continue;
        const std::uint64_t mask = Avx2Mask(low) | std::uint64_t(Avx2Mask(high)) << 32;
        return i + std::size_t(std::countr_zero(mask));
    }
    return NextBeginningBytewise(bytes, i, limit);
}

#endif

}  // namespace

std::size_t NextBeginning(const std::uint8_t *bytes, std::size_t i, std::size_t limit)
{
    static const NextBeginningFunction chosen = NextBeginningImplementations().front();
    return chosen(bytes, i, limit);
}

std::vector<NextBeginningFunction> NextBeginningImplementations()
{
    std::vector<NextBeginningFunction> implementations;
#ifdef TARVEL_X86_DISPATCH
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        implementations.push_back(&NextBeginningAvx2);
#endif
    implementations.push_back(&NextBeginningPortable);
    implementations.push_back(&NextBeginningBytewise);
    return implementations;
}
