#include "filters/TiffLayout.h"

#include <utility>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TARVEL_SHUFFLE_BYTES 1
#endif

namespace {

// Horizontal differencing undone on 16-bit samples in the file's byte order.
void UndoPredictor16(std::uint8_t *row, int values, int step, bool bigEndian)
{
    const int high = bigEndian ? 0 : 1;
    for (int i = step; i < values; ++i) {
        std::uint8_t *p = row + 2 * i, *q = row + 2 * (i - step);
        const unsigned sum = unsigned(p[high] << 8 | p[1 - high]) + unsigned(q[high] << 8 | q[1 - high]);
        p[high] = std::uint8_t(sum >> 8);
        p[1 - high] = std::uint8_t(sum);
    }
}

// Samples below 8 bits, most significant first within each byte.
void Unpack(const std::uint8_t *row, std::uint8_t *out, int width, int bits)
{
    const int mask = (1 << bits) - 1;
    for (int x = 0, bit = 0; x < width; ++x, bit += bits)
        out[x] = std::uint8_t((row[bit >> 3] >> (8 - bits - (bit & 7))) & mask);
}

#ifdef TARVEL_SHUFFLE_BYTES
// Red and blue swapped five pixels at a time with one byte shuffle; the
// sixteenth byte of each load goes back as it was, and is then overwritten
// by the next group. That group is loaded before the store: loaded after
// it, it would overlap the store by a byte, which the processor cannot
// forward and waits for. Returns the pixels done.
__attribute__((target("ssse3"))) int SwapRedBlueShuffled(std::uint8_t *row, int pixels)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    if (pixels < 6)  // a load takes 16 bytes
        return 0;
    auto at = [row](int x) { return reinterpret_cast<__m128i *>(row + 3 * x); };
    __m128i group = _mm_loadu_si128(at(0));
    int x = 0;
    for (; x + 11 <= pixels; x += 5) {
        const __m128i next = _mm_loadu_si128(at(x + 5));
        _mm_storeu_si128(at(x), _mm_shuffle_epi8(group, order));
        group = next;
    }
    _mm_storeu_si128(at(x), _mm_shuffle_epi8(group, order));
    return x + 5;
}

int SwapRedBlueFast(std::uint8_t *row, int pixels)
{
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    return shuffle ? SwapRedBlueShuffled(row, pixels) : 0;
}
#else
int SwapRedBlueFast(std::uint8_t *, int) { return 0; }
#endif

// Red, green, blue to blue, green, red, undoing horizontal differencing on
// the way when asked; the running sums stay in registers.
template <bool Predictor> void FinishRgb(std::uint8_t *row, int pixels)
{
    std::uint8_t r = 0, g = 0, b = 0;
    if (!Predictor) {
        const int done = SwapRedBlueFast(row, pixels);
        row += 3 * done;
        pixels -= done;
    }
    for (int x = 0; x < pixels; ++x, row += 3) {
        if (Predictor) {
            r = std::uint8_t(r + row[0]), g = std::uint8_t(g + row[1]), b = std::uint8_t(b + row[2]);
        } else {
            r = row[0], g = row[1], b = row[2];
        }
        row[0] = b, row[1] = g, row[2] = r;
    }
}

void UndoPredictorGrey(std::uint8_t *row, int pixels)
{
    std::uint8_t sum = 0;
    for (int x = 0; x < pixels; ++x)
        row[x] = sum = std::uint8_t(sum + row[x]);
}

} // namespace

bool TiffLayout::Supported() const
{
    if (samples == 3)
        return sampleBits == 8 || sampleBits == 16;
    return samples == 1 && (sampleBits == 1 || sampleBits == 2 || sampleBits == 4 || sampleBits == 8 ||
                            sampleBits == 16);
}

void TiffLayout::ToSurface(std::uint8_t *stored, std::uint8_t *out, int width) const
{
    const int values = width * samples;
    if (sampleBits < 8) {
        Unpack(stored, out, width, sampleBits);
        return;
    }
    const bool differenced = predictor && sampleBits == 8;
    if (sampleBits == 16) {
        if (predictor)
            UndoPredictor16(stored, values, samples, bigEndian);
        const std::uint8_t *high = stored + (bigEndian ? 0 : 1);
        for (int i = 0; i < values; ++i)
            out[i] = high[2 * i];
    }
    if (samples == 3)
        differenced ? FinishRgb<true>(out, width) : FinishRgb<false>(out, width);
    else if (differenced)
        UndoPredictorGrey(out, width);
}
