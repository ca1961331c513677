#include "filters/PngUnfilter.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The Paeth predictor, with the three distances |p - left|, |p - up|,
// |p - upper left| of p = left + up - upper left rewritten without p. It
// has no branches: which neighbour wins depends on the data, so branches
// would be mispredicted half the time on photographs.
inline int PaethSelect(int left, int up, int upperLeft)
{
    const int toLeft = std::abs(up - upperLeft);
    const int toUp = std::abs(left - upperLeft);
    const int toUpperLeft = std::abs(left + up - 2 * upperLeft);
    const int upOrCorner = toUp <= toUpperLeft ? up : upperLeft;
    return ((toLeft <= toUp) & (toLeft <= toUpperLeft)) ? left : upOrCorner;
}

enum : int { FILTER_NONE, FILTER_SUB, FILTER_UP, FILTER_AVERAGE, FILTER_PAETH };

void UndoSub(const std::uint8_t *raw, std::uint8_t *out, std::size_t n, std::size_t bpp)
{
    std::size_t i = 0;
    for (; i < bpp && i < n; ++i)
        out[i] = raw[i];
    for (; i < n; ++i)
        out[i] = std::uint8_t(raw[i] + out[i - bpp]);
}

void UndoUp(const std::uint8_t *raw, const std::uint8_t *prior, std::uint8_t *out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i)
        out[i] = std::uint8_t(raw[i] + prior[i]);
}

void UndoAverage(const std::uint8_t *raw, const std::uint8_t *prior, std::uint8_t *out, std::size_t n,
                 std::size_t bpp)
{
    std::size_t i = 0;
    for (; i < bpp && i < n; ++i)
        out[i] = std::uint8_t(raw[i] + (prior[i] >> 1));
    for (; i < n; ++i)
        out[i] = std::uint8_t(raw[i] + ((out[i - bpp] + prior[i]) >> 1));
}

void UndoPaeth(const std::uint8_t *raw, const std::uint8_t *prior, std::uint8_t *out, std::size_t n,
               std::size_t bpp)
{
    std::size_t i = 0;
    for (; i < bpp && i < n; ++i)  // left and upper left are 0: up wins
        out[i] = std::uint8_t(raw[i] + prior[i]);
    for (; i < n; ++i)
        out[i] = std::uint8_t(raw[i] + PaethSelect(out[i - bpp], prior[i], prior[i - bpp]));
}

// Whole pixels of Bpp bytes: the bytes to the left and above-left are kept
// in registers, not read back from the row just written, whose stores the
// next pixel would otherwise wait for.
template <std::size_t Bpp> void UndoPaethPixels(const std::uint8_t *raw, const std::uint8_t *prior, std::uint8_t *out,
                                                std::size_t n)
{
    int left[Bpp] = {}, upperLeft[Bpp] = {};
    for (std::size_t i = 0; i + Bpp <= n; i += Bpp)
        for (std::size_t k = 0; k < Bpp; ++k) {
            const int up = prior[i + k];
            left[k] = std::uint8_t(raw[i + k] + PaethSelect(left[k], up, upperLeft[k]));
            out[i + k] = std::uint8_t(left[k]);
            upperLeft[k] = up;
        }
}

template <std::size_t Bpp> void UndoAveragePixels(const std::uint8_t *raw, const std::uint8_t *prior, std::uint8_t *out,
                                                  std::size_t n)
{
    int left[Bpp] = {};
    for (std::size_t i = 0; i + Bpp <= n; i += Bpp)
        for (std::size_t k = 0; k < Bpp; ++k) {
            left[k] = std::uint8_t(raw[i + k] + ((left[k] + prior[i + k]) >> 1));
            out[i + k] = std::uint8_t(left[k]);
        }
}

template <std::size_t Bpp> void UndoSubPixels(const std::uint8_t *raw, std::uint8_t *out, std::size_t n)
{
    int left[Bpp] = {};
    for (std::size_t i = 0; i + Bpp <= n; i += Bpp)
        for (std::size_t k = 0; k < Bpp; ++k) {
            left[k] = std::uint8_t(raw[i + k] + left[k]);
            out[i + k] = std::uint8_t(left[k]);
        }
}

// The common pixel sizes get the register-kept loops above.
template <typename Pixels, typename Bytes>
void ByPixelSize(std::size_t n, std::size_t bpp, Pixels pixels, Bytes bytes)
{
    if (bpp == 3 && n % 3 == 0)
        pixels(std::integral_constant<std::size_t, 3>());
    else if (bpp == 4 && n % 4 == 0)
        pixels(std::integral_constant<std::size_t, 4>());
    else if (bpp == 1)
        pixels(std::integral_constant<std::size_t, 1>());
    else
        bytes();
}

} // namespace

std::uint8_t Paeth(int left, int up, int upperLeft)
{
    return std::uint8_t(PaethSelect(left, up, upperLeft));
}

void Unfilter(int type, const std::uint8_t *raw, const std::uint8_t *prior, std::uint8_t *out, std::size_t n,
              std::size_t bpp)
{
    switch (type) {
    case FILTER_SUB:
        ByPixelSize(
            n, bpp, [&](auto size) { UndoSubPixels<size()>(raw, out, n); }, [&] { UndoSub(raw, out, n, bpp); });
        break;
    case FILTER_UP:
        UndoUp(raw, prior, out, n);
        break;
    case FILTER_AVERAGE:
        ByPixelSize(
            n, bpp, [&](auto size) { UndoAveragePixels<size()>(raw, prior, out, n); },
            [&] { UndoAverage(raw, prior, out, n, bpp); });
        break;
    case FILTER_PAETH:
        ByPixelSize(
            n, bpp, [&](auto size) { UndoPaethPixels<size()>(raw, prior, out, n); },
            [&] { UndoPaeth(raw, prior, out, n, bpp); });
        break;
    default:  // None, and unknown types read as None
        std::memcpy(out, raw, n);
        break;
    }
}

#if defined(__SSE2__)

namespace {

// One pixel a step, in the low lanes of a vector: every filter but Up and
// None waits for the pixel to its left, so what counts is how few
// instructions lie between one pixel and the next.

// The pixel's samples in the order blue, green, red (and alpha), from a
// word read as red, green, blue and one more byte (or alpha).
template <std::size_t Bpp> inline std::uint32_t ToBgr(std::uint32_t word)
{
    const std::uint32_t swapped = __builtin_bswap32(word);
    return Bpp == 3 ? swapped >> 8 : (swapped >> 8 | swapped << 24);
}

// Runs step(raw pixel in surface order, prior pixel) for each pixel and
// stores what it gives. Whole words are read and written but for the last
// pixel, whose fourth byte may lie past the row; a word written over the
// next pixel is written again with it.
template <std::size_t Bpp, typename Step>
void EachPixel(const std::uint8_t *raw, const std::uint8_t *prior, std::uint8_t *out, std::size_t pixels, Step step)
{
    if (pixels == 0)
        return;
    std::size_t i = 0;
    for (; i + 1 < pixels; ++i) {
        std::uint32_t rawWord, priorWord;
        std::memcpy(&rawWord, raw + i * Bpp, 4);
        std::memcpy(&priorWord, prior + i * Bpp, 4);
        const std::uint32_t pixel = step(_mm_cvtsi32_si128(int(ToBgr<Bpp>(rawWord))), _mm_cvtsi32_si128(int(priorWord)));
        std::memcpy(out + i * Bpp, &pixel, 4);
    }
    std::uint32_t rawWord = 0, priorWord = 0;
    std::memcpy(&rawWord, raw + i * Bpp, Bpp);
    std::memcpy(&priorWord, prior + i * Bpp, Bpp);
    const std::uint32_t pixel = step(_mm_cvtsi32_si128(int(ToBgr<Bpp>(rawWord))), _mm_cvtsi32_si128(int(priorWord)));
    std::memcpy(out + i * Bpp, &pixel, Bpp);
}

inline std::uint32_t Low32(__m128i v) { return std::uint32_t(_mm_cvtsi128_si32(v)); }

inline __m128i Abs16(__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v)); }

inline __m128i Select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

template <std::size_t Bpp>
void UnfilterPixelsToBgr(int type, const std::uint8_t *raw, const std::uint8_t *prior, std::uint8_t *out,
                         std::size_t pixels)
{
    const __m128i zero = _mm_setzero_si128();
    switch (type) {
    case FILTER_SUB: {
        __m128i left = zero;
        EachPixel<Bpp>(raw, prior, out, pixels, [&](__m128i x, __m128i) {
            left = _mm_add_epi8(left, x);
            return Low32(left);
        });
        break;
    }
    case FILTER_UP:
        EachPixel<Bpp>(raw, prior, out, pixels, [](__m128i x, __m128i up) { return Low32(_mm_add_epi8(x, up)); });
        break;
    case FILTER_AVERAGE: {
        // The average rounded down is the complement of the rounded-up
        // average of the complements, which the processor has: with the
        // complement of the pixel to the left kept instead of the pixel,
        // each pixel waits for two instructions, not five.
        const __m128i ones = _mm_set1_epi8(-1);
        __m128i notLeft = ones;
        EachPixel<Bpp>(raw, prior, out, pixels, [&](__m128i x, __m128i up) {
            // ~(x + ~avg(~left, ~up)) = avg(~left, ~up) - x
            notLeft = _mm_sub_epi8(_mm_avg_epu8(notLeft, _mm_xor_si128(up, ones)), x);
            return Low32(_mm_xor_si128(notLeft, ones));
        });
        break;
    }
    case FILTER_PAETH: {
        // Samples widened to 16 bits, where the distances fit; ties go to
        // left, then up, as in PaethSelect.
        const __m128i low = _mm_set1_epi16(0xff);
        __m128i left = zero, upperLeft = zero;
        EachPixel<Bpp>(raw, prior, out, pixels, [&](__m128i x, __m128i upBytes) {
            const __m128i up = _mm_unpacklo_epi8(upBytes, zero);
            const __m128i upFromCorner = _mm_sub_epi16(up, upperLeft);
            const __m128i leftFromCorner = _mm_sub_epi16(left, upperLeft);
            const __m128i toLeft = Abs16(upFromCorner), toUp = Abs16(leftFromCorner);
            const __m128i toCorner = Abs16(_mm_add_epi16(upFromCorner, leftFromCorner));
            const __m128i nearest = _mm_min_epi16(toCorner, _mm_min_epi16(toLeft, toUp));
            const __m128i predicted = Select(_mm_cmpeq_epi16(nearest, toLeft), left,
                                             Select(_mm_cmpeq_epi16(nearest, toUp), up, upperLeft));
            left = _mm_and_si128(_mm_add_epi16(predicted, _mm_unpacklo_epi8(x, zero)), low);
            upperLeft = up;
            return Low32(_mm_packus_epi16(left, left));
        });
        break;
    }
    default:  // None, and unknown types read as None
        EachPixel<Bpp>(raw, prior, out, pixels, [](__m128i x, __m128i) { return Low32(x); });
        break;
    }
}

} // namespace

void UnfilterToBgr(int type, const std::uint8_t *raw, const std::uint8_t *prior, std::uint8_t *out,
                   std::size_t pixels, std::size_t bpp)
{
    if (bpp == 3)
        UnfilterPixelsToBgr<3>(type, raw, prior, out, pixels);
    else
        UnfilterPixelsToBgr<4>(type, raw, prior, out, pixels);
}

#endif
