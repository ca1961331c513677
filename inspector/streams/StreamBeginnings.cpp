#include "inspector/streams/StreamBeginnings.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARVEL_X86_DISPATCH 1
#endif

namespace
{

// Four bytes decide, by the rules of the frame header and the start codes the
// scan reads, so that neither runs of zeros or 0xFF nor the slice start codes
// of video come back as candidates: what comes back is nearly always an event.
template <Sought sought>
bool BeginsAt(const std::uint8_t *bytes)
{
    const std::uint8_t b0 = bytes[0], b1 = bytes[1], b2 = bytes[2], b3 = bytes[3];
    if (b0 == 0xFF)
        return sought == Sought::FRAMES_AND_START_CODES && (b1 & 0xE0) == 0xE0 &&
               (b1 & 0x18) != 0x08 /* version */ && (b1 & 0x06) != 0 /* layer */ &&
               std::uint8_t(b2 + 0x10) >= 0x20 /* bit rate 1..14 */ && (b2 & 0x0C) != 0x0C /* sample rate */ &&
               (b3 & 0x03) != 0x02 /* emphasis */;
    return b0 == 0 && b1 == 0 && b2 == 1 && (b3 == 0x00 || b3 == 0xB3 || b3 == 0xB5);
}

// Near limit: whether the bytes below it begin what some bytes after it could complete.
template <Sought sought>
bool MayBeginBefore(const std::uint8_t *bytes, std::size_t have)
{
    static constexpr std::uint8_t kSyncFits[4] = {0xFF, 0xFF, 0x10, 0x00};
    static constexpr std::uint8_t kStartFits[4] = {0x00, 0x00, 0x01, 0x00};
    std::uint8_t completed[4];
    std::memcpy(completed, bytes[0] == 0xFF ? kSyncFits : kStartFits, sizeof completed);
    std::memcpy(completed, bytes, std::min<std::size_t>(have, sizeof completed));
    return BeginsAt<sought>(completed);
}

// The positions left over by the block loops, one at a time.
template <Sought sought>
Beginnings NextBeginningsBytewise(const std::uint8_t *bytes, std::size_t i, std::size_t limit)
{
    for (; i + 3 < limit; ++i)
        if (BeginsAt<sought>(bytes + i))
            return {i, 1, i + 1};
    for (; i < limit; ++i)
        if (MayBeginBefore<sought>(bytes + i, limit - i))
            return {i, 1, i + 1};
    return {limit, 0, limit};
}

// The block loops look at 64 positions, reading 67 bytes. A quick test on
// three bytes passes over nearly every block of any content; the few blocks
// it marks get the full test.
constexpr std::size_t BLOCK = 64, BLOCK_READS = BLOCK + 3;

// The beginnings of the block at i, given the mask of all of them (not 0).
Beginnings InBlock(std::size_t i, std::uint64_t mask)
{
    const int first = std::countr_zero(mask);
    return {i + std::size_t(first), mask >> first, i + BLOCK};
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

// The quick test: an audio sync with a possible bit rate, or 00 00 01. Reads bytes[0, 18).
template <Sought sought>
Lanes RoughlyBeginningsAt(const std::uint8_t *bytes)
{
    const Lanes b0 = LoadLanes(bytes), b1 = LoadLanes(bytes + 1), b2 = LoadLanes(bytes + 2);
    // b2 + 0x10 (wrapping) of 0x20 or more is a bit-rate index of 1 to 14.
    const auto sync = ((b0 & (b1 | 0x1F)) == 0xFF) & (Lanes(Lanes(b2 + 0x10) & 0xE0) != 0);
    const auto startCode = (b0 | b1 | (b2 ^ 1)) == 0;
    if constexpr (sought == Sought::START_CODES)
        return Lanes(startCode);
    return Lanes(sync | startCode);
}

// The full test of BeginsAt. Reads bytes[0, 19).
template <Sought sought>
Lanes BeginningsAt(const std::uint8_t *bytes)
{
    const Lanes b0 = LoadLanes(bytes), b1 = LoadLanes(bytes + 1), b2 = LoadLanes(bytes + 2),
                b3 = LoadLanes(bytes + 3);
    const auto sync = ((b0 & (b1 | 0x1F)) == 0xFF) & ((b1 & 0x18) != 0x08) & ((b1 & 0x06) != 0) &
                      (Lanes(Lanes(b2 + 0x10) & 0xE0) != 0) & ((b2 & 0x0C) != 0x0C) & ((b3 & 0x03) != 0x02);
    const auto startCode = ((b0 | b1 | (b2 ^ 1)) == 0) & ((b3 == 0x00) | (b3 == 0xB3) | (b3 == 0xB5));
    if constexpr (sought == Sought::START_CODES)
        return Lanes(startCode);
    return Lanes(sync | startCode);
}

// Bit k set where lane k is marked.
std::uint64_t MarkBits(const Lanes &marks)
{
    std::uint64_t bits = 0;
    for (std::size_t k = 0; k < sizeof(Lanes); ++k)
        bits |= std::uint64_t(marks[k] & 1) << k;
    return bits;
}

bool AnyMarked(const Lanes &marks)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &marks, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

template <Sought sought>
Beginnings NextBeginningsPortable(const std::uint8_t *bytes, std::size_t i, std::size_t limit)
{
    constexpr std::size_t LANES = sizeof(Lanes);
    for (; i + BLOCK_READS <= limit; i += BLOCK)
    {
        const Lanes rough = RoughlyBeginningsAt<sought>(bytes + i) |
                            RoughlyBeginningsAt<sought>(bytes + i + LANES) |
                            RoughlyBeginningsAt<sought>(bytes + i + 2 * LANES) |
                            RoughlyBeginningsAt<sought>(bytes + i + 3 * LANES);
        if (!AnyMarked(rough))
            continue;
        std::uint64_t mask = 0;
        for (std::size_t k = 0; k < BLOCK / LANES; ++k)
            mask |= MarkBits(BeginningsAt<sought>(bytes + i + k * LANES)) << (k * LANES);
        if (mask)
            return InBlock(i, mask);
    }
    return NextBeginningsBytewise<sought>(bytes, i, limit);
}

#ifdef TARVEL_X86_DISPATCH

__attribute__((target("avx2"))) inline __m256i Load32(const std::uint8_t *bytes)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes));
}

__attribute__((target("avx2"))) inline __m256i Bytes32(int value)
{
    return _mm256_set1_epi8(char(value));
}

// A bit-rate index of 1 to 14: b2 + 0x10 (wrapping) is 0x20 or more.
__attribute__((target("avx2"))) inline __m256i RateIndexOk(__m256i b2)
{
    const __m256i shifted = _mm256_add_epi8(b2, Bytes32(0x10));
    return _mm256_cmpeq_epi8(_mm256_max_epu8(shifted, Bytes32(0x20)), shifted);
}

// The quick test, 32 positions at a time. A sync may begin where
// min(b0, b1 | 0x1F, rate ok) is 0xFF and a start code where
// max(b0, b1, b2 ^ 1) is 0, so two blocks fold into one test.
struct Avx2Marks
{
    __m256i sync;   // 0xFF where a sync may begin
    __m256i zeros;  // 0x00 where a start code prefix begins
};

template <Sought sought>
__attribute__((target("avx2"))) inline Avx2Marks Avx2MarksAt(const std::uint8_t *bytes)
{
    __m256i b0 = Load32(bytes), b1 = Load32(bytes + 1), b2 = Load32(bytes + 2);
    // Keeps each load in a register: folded into every instruction that uses
    // it, it would be loaded twice, and loads are what this loop waits for.
    __asm__("" : "+x"(b0), "+x"(b1), "+x"(b2));
    const __m256i zeros = _mm256_max_epu8(_mm256_max_epu8(b0, b1), _mm256_xor_si256(b2, Bytes32(1)));
    if constexpr (sought == Sought::START_CODES)
    {
        // Slice start codes, the most frequent, pass no more: with a code
        // of 00, B1, B3, B5 or B7 ((b3 & 0xF9) ^ 0xB1 is 0 for the last four).
        const __m256i b3 = Load32(bytes + 3);
        const __m256i noCode =
            _mm256_min_epu8(b3, _mm256_xor_si256(_mm256_and_si256(b3, Bytes32(0xF9)), Bytes32(0xB1)));
        return {_mm256_setzero_si256(), _mm256_max_epu8(zeros, noCode)};
    }
    const __m256i sync = _mm256_min_epu8(b0, _mm256_or_si256(b1, Bytes32(0x1F)));
    return {_mm256_min_epu8(sync, RateIndexOk(b2)), zeros};
}

// 0xFF where value & mask is wanted.
__attribute__((target("avx2"))) inline __m256i Equal(__m256i value, int mask, int wanted)
{
    return _mm256_cmpeq_epi8(_mm256_and_si256(value, Bytes32(mask)), Bytes32(wanted));
}

// The full test of BeginsAt, as a mask of 32 positions.
template <Sought sought>
__attribute__((target("avx2"))) inline std::uint32_t Avx2Beginnings(const std::uint8_t *bytes)
{
    const __m256i b0 = Load32(bytes), b1 = Load32(bytes + 1), b2 = Load32(bytes + 2), b3 = Load32(bytes + 3);
    const __m256i reserved = _mm256_or_si256(
        _mm256_or_si256(Equal(b1, 0x18, 0x08), Equal(b1, 0x06, 0x00)),
        _mm256_or_si256(Equal(b2, 0x0C, 0x0C), Equal(b3, 0x03, 0x02)));
    const __m256i header = _mm256_andnot_si256(
        reserved, _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(b0, Bytes32(0xFF)), Equal(b1, 0xE0, 0xE0)),
                                   RateIndexOk(b2)));
    const __m256i prefix = _mm256_cmpeq_epi8(
        _mm256_or_si256(_mm256_or_si256(b0, b1), _mm256_xor_si256(b2, Bytes32(1))), _mm256_setzero_si256());
    const __m256i code = _mm256_or_si256(
        _mm256_or_si256(Equal(b3, 0xFF, 0x00), Equal(b3, 0xFF, 0xB3)), Equal(b3, 0xFF, 0xB5));
    const __m256i startCode = _mm256_and_si256(prefix, code);
    if constexpr (sought == Sought::START_CODES)
        return std::uint32_t(_mm256_movemask_epi8(startCode));
    return std::uint32_t(_mm256_movemask_epi8(_mm256_or_si256(header, startCode)));
}

// The full test of a block of 64 positions.
template <Sought sought>
__attribute__((target("avx2"))) inline std::uint64_t Avx2BlockBeginnings(const std::uint8_t *bytes)
{
    return Avx2Beginnings<sought>(bytes) | std::uint64_t(Avx2Beginnings<sought>(bytes + 32)) << 32;
}

__attribute__((target("avx2"))) inline bool Avx2AnyMarked(const Avx2Marks &marks)
{
    const __m256i sync = _mm256_cmpeq_epi8(marks.sync, Bytes32(0xFF));
    const __m256i zeros = _mm256_cmpeq_epi8(marks.zeros, _mm256_setzero_si256());
    return _mm256_movemask_epi8(_mm256_or_si256(sync, zeros)) != 0;
}

template <Sought sought>
__attribute__((target("avx2"))) Beginnings NextBeginningsAvx2(const std::uint8_t *bytes,
                                                               std::size_t i, std::size_t limit)
{
    // A search goes on right behind what it found last, which in a file
    // dense with frames is followed by more: the first block gets the full
    // test at once. Where they are sparse, so are the searches.
    if (i + BLOCK_READS <= limit)
    {
        const std::uint64_t mask = Avx2BlockBeginnings<sought>(bytes + i);
        if (mask)
            return InBlock(i, mask);
        i += BLOCK;
    }
    for (; i + BLOCK_READS <= limit; i += BLOCK)
    {
        const Avx2Marks low = Avx2MarksAt<sought>(bytes + i), high = Avx2MarksAt<sought>(bytes + i + 32);
        if (!Avx2AnyMarked({_mm256_max_epu8(low.sync, high.sync), _mm256_min_epu8(low.zeros, high.zeros)}))
            continue;
        const std::uint64_t mask = Avx2BlockBeginnings<sought>(bytes + i);
        if (mask)
            return InBlock(i, mask);
    }
    return NextBeginningsBytewise<sought>(bytes, i, limit);
}

// With AVX-512 a block is one register and a test of it one mask.
__attribute__((target("avx512bw"))) inline __m512i Bytes64(int value)
{
    return _mm512_set1_epi8(char(value));
}

__attribute__((target("avx512bw"))) inline __m512i Load64(const std::uint8_t *bytes)
{
    return _mm512_loadu_si512(bytes);
}

// The quick test, folded into one byte a position that is 0 where a sync
// with a possible bit rate (b2 - 0x10 at most 0xDF) or 00 00 01 begins: one
// compare for 64 positions. For start codes alone it also looks at the code,
// as slice start codes, the most frequent, would mark most blocks of video.
template <Sought sought>
__attribute__((target("avx512bw"))) inline __m512i Avx512Rough(__m512i b0, __m512i b1, __m512i b2, __m512i b3)
{
    if constexpr (sought == Sought::START_CODES)
    {
        // (b3 & 0xF9) ^ 0xB1 is 0 for B1, B3, B5 and B7.
        const __m512i noCode =
            _mm512_min_epu8(b3, _mm512_ternarylogic_epi32(b3, Bytes64(0xF9), Bytes64(0xB1), 0x6A));
        // b0 | b1 | (b2 ^ 1) | noCode
        return _mm512_ternarylogic_epi32(b0, b1, _mm512_ternarylogic_epi32(b2, Bytes64(1), noCode, 0xBE), 0xFE);
    }
    const __m512i rateRefused = _mm512_subs_epu8(_mm512_sub_epi8(b2, Bytes64(0x10)), Bytes64(0xDF));
    // ~b0 | ~(b1 | 0x1F) | rateRefused
    const __m512i noSync =
        _mm512_ternarylogic_epi32(b0, _mm512_or_si512(b1, Bytes64(0x1F)), rateRefused, 0xBF);
    // b0 | b1 | (b2 ^ 1)
    const __m512i noPrefix = _mm512_ternarylogic_epi32(b0, b1, _mm512_xor_si512(b2, Bytes64(1)), 0xFE);
    return _mm512_min_epu8(noSync, noPrefix);
}

// The positions of k where value & mask is not refused.
__attribute__((target("avx512bw"))) inline __mmask64 Unless(__mmask64 k, __m512i value, int mask, int refused)
{
    return _mm512_mask_cmpneq_epi8_mask(k, _mm512_and_si512(value, Bytes64(mask)), Bytes64(refused));
}

// Of the positions the quick test marked, those that pass the rest of BeginsAt.
template <Sought sought>
__attribute__((target("avx512bw"))) inline std::uint64_t Avx512Exact(std::uint64_t marked, __m512i b0,
                                                                     __m512i b1, __m512i b2, __m512i b3)
{
    const __mmask64 prefix = _mm512_mask_cmpeq_epi8_mask(marked, b0, _mm512_setzero_si512());
    const __mmask64 code = _mm512_cmpeq_epi8_mask(b3, _mm512_setzero_si512()) |
                           _mm512_cmpeq_epi8_mask(b3, Bytes64(0xB3)) | _mm512_cmpeq_epi8_mask(b3, Bytes64(0xB5));
    if constexpr (sought == Sought::START_CODES)
        return prefix & code;
    __mmask64 sync = _mm512_mask_cmpeq_epi8_mask(marked, b0, Bytes64(0xFF));
    sync = Unless(sync, b1, 0x18, 0x08);  // version
    sync = Unless(sync, b1, 0x06, 0x00);  // layer
    sync = Unless(sync, b2, 0x0C, 0x0C);  // sample rate
    sync = Unless(sync, b3, 0x03, 0x02);  // emphasis
    return sync | (prefix & code);
}

// The beginnings in the block b0 whose bytes one, two and three places on are b1, b2 and b3.
template <Sought sought>
__attribute__((target("avx512bw"))) inline std::uint64_t Avx512Block(__m512i b0, __m512i b1, __m512i b2,
                                                                    __m512i b3)
{
    const __m512i rough = Avx512Rough<sought>(b0, b1, b2, b3);
    const std::uint64_t marked = _mm512_testn_epi8_mask(rough, rough);
    return marked ? Avx512Exact<sought>(marked, b0, b1, b2, b3) : 0;
}

// The block's bytes from `shift` on, then the first of the next block's,
// given `straddle`: bytes 16 to 79 of the two.
template <int shift>
__attribute__((target("avx512bw"))) inline __m512i ShiftedIn(__m512i block, __m512i straddle)
{
    // Each 16-byte lane of the block with the lane after it, shifted.
    return _mm512_alignr_epi8(straddle, block, shift);
}

template <Sought sought>
__attribute__((target("avx512bw"))) Beginnings NextBeginningsAvx512(const std::uint8_t *bytes,
                                                                   std::size_t i, std::size_t limit)
{
    // Each block is loaded once, and the bytes one to three places on are
    // shifted in from the next: loads that cross a cache line are what the
    // search of a chunk just copied into memory waits for.
    if (i + 2 * BLOCK <= limit)
        for (__m512i b0 = Load64(bytes + i); i + 2 * BLOCK <= limit; i += BLOCK)
        {
            const __m512i after = Load64(bytes + i + BLOCK);
            const __m512i straddle = _mm512_maskz_alignr_epi64(0xFF, after, b0, 2);
            if (const std::uint64_t mask = Avx512Block<sought>(b0, ShiftedIn<1>(b0, straddle),
                                                               ShiftedIn<2>(b0, straddle), ShiftedIn<3>(b0, straddle)))
                return InBlock(i, mask);
            b0 = after;
        }
    for (; i + BLOCK_READS <= limit; i += BLOCK)
        if (const std::uint64_t mask = Avx512Block<sought>(Load64(bytes + i), Load64(bytes + i + 1),
                                                           Load64(bytes + i + 2), Load64(bytes + i + 3)))
            return InBlock(i, mask);
    return NextBeginningsBytewise<sought>(bytes, i, limit);
}

#endif

}  // namespace

NextBeginningsFunction FastestNextBeginnings(Sought sought)
{
    static const NextBeginningsFunction chosen[2] = {
        NextBeginningsImplementations(Sought::FRAMES_AND_START_CODES).front(),
        NextBeginningsImplementations(Sought::START_CODES).front()};
    return chosen[sought == Sought::START_CODES];
}

namespace
{

template <Sought sought>
std::vector<NextBeginningsFunction> ImplementationsFor()
{
    std::vector<NextBeginningsFunction> implementations;
#ifdef TARVEL_X86_DISPATCH
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw"))
        implementations.push_back(&NextBeginningsAvx512<sought>);
    if (__builtin_cpu_supports("avx2"))
        implementations.push_back(&NextBeginningsAvx2<sought>);
#endif
    implementations.push_back(&NextBeginningsPortable<sought>);
    implementations.push_back(&NextBeginningsBytewise<sought>);
    return implementations;
}

}  // namespace

std::vector<NextBeginningsFunction> NextBeginningsImplementations(Sought sought)
{
    return sought == Sought::START_CODES ? ImplementationsFor<Sought::START_CODES>()
                                         : ImplementationsFor<Sought::FRAMES_AND_START_CODES>();
}
