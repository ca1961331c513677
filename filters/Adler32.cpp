/*
 * Keeps a running checksum as two sums modulo 65521: a, in the low 16 bits, adds up the bytes, and
 * b, in the high 16, adds up the values a takes after each byte. Adler32 picks the SSSE3 loop
 * where the processor has it and the bytewise one elsewhere. The SSSE3 loop hands its last bytes
 * to the bytewise one, and both give the same result.
 */
#include "filters/Adler32.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARVEL_X86_DISPATCH 1
#endif

namespace
{

// The largest prime below 65536, so a reduced sum fits in 16 bits.
constexpr std::uint32_t BASE = 65521;
// The most bytes whose sums cannot overflow 32 bits before they are reduced.
constexpr std::size_t NMAX = 5552;

// From adler 1, the bytes 1 and 2 take a to 2 and 4 and b to 2 and 6, which gives 0x00060004.
std::uint32_t Adler32Bytewise(std::uint32_t adler, const std::uint8_t *bytes, std::size_t size)
{
    std::uint32_t a = adler & 0xffff, b = adler >> 16;
    while (size > 0)
    {
        const std::size_t run = std::min(size, NMAX);
        size -= run;
        for (std::size_t i = 0; i < run; ++i)
        {
            a += bytes[i];
            b += a;
        }
        bytes += run;
        a %= BASE;
        b %= BASE;
    }
    return b << 16 | a;
}

#ifdef TARVEL_X86_DISPATCH

// Adds the four lanes by folding twice: 1, 2, 3, 4 becomes 4, 6, 4, 6 and then 10 in every lane.
__attribute__((target("ssse3"))) std::uint32_t SumLanes(__m128i lanes)
{
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0x4E));
    lanes = _mm_add_epi32(lanes, _mm_shuffle_epi32(lanes, 0xB1));
    return std::uint32_t(_mm_cvtsi128_si32(lanes));
}

// 32 bytes a step: a grows by their sum, b by 32 times a before the step plus
// the bytes weighted 32 down to 1. Both are reduced once per NMAX bytes.
__attribute__((target("ssse3"))) std::uint32_t Adler32Ssse3(std::uint32_t adler, const std::uint8_t *bytes,
                                                           std::size_t size)
{
    constexpr std::size_t STEP = 32;
    const __m128i high = _mm_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17);
    const __m128i low = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m128i ones = _mm_set1_epi16(1), zero = _mm_setzero_si128();
    std::uint32_t a = adler & 0xffff, b = adler >> 16;
    while (size >= STEP)
    {
        // At most 5552 / 32 = 173 steps, or 5536 bytes, between reductions.
        const std::size_t steps = std::min(size, NMAX) / STEP;
        size -= steps * STEP;
        __m128i sums = _mm_cvtsi32_si128(int(a)), weighted = _mm_cvtsi32_si128(int(b)), before = zero;
        for (std::size_t n = 0; n < steps; ++n, bytes += STEP)
        {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 16));
            // Must come before sums takes in this step's bytes, since b needs a as it stood before
            // them.
            before = _mm_add_epi32(before, sums);
            sums = _mm_add_epi32(sums, _mm_add_epi32(_mm_sad_epu8(first, zero), _mm_sad_epu8(second, zero)));
            // A pair reaches at most 255 * 32 + 255 * 31 = 16065, so the signed 16-bit sums do not
            // saturate.
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_maddubs_epi16(first, high), ones));
            weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_maddubs_epi16(second, low), ones));
        }
        weighted = _mm_add_epi32(weighted, _mm_slli_epi32(before, 5));
        a = SumLanes(sums) % BASE;
        b = SumLanes(weighted) % BASE;
    }
    return Adler32Bytewise(b << 16 | a, bytes, size);
}

#endif

}  // namespace

std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t *bytes, std::size_t size)
{
#ifdef TARVEL_X86_DISPATCH
    static const bool vectors = __builtin_cpu_supports("ssse3");
    if (vectors)
        return Adler32Ssse3(adler, bytes, size);
#endif
    return Adler32Bytewise(adler, bytes, size);
}
