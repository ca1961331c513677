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
// Runs step over a row five pixels at a time, in place: each 16-byte load
// holds five pixels and a sixteenth byte, which step gives back as it was
// and the next group's store then overwrites. That group is loaded before
// the store: loaded after it, it would overlap the store by a byte, which
// the processor cannot forward and waits for. Returns the pixels done.
template <class Step> __attribute__((target("ssse3"))) int FiveAtATime(std::uint8_t *row, int pixels, Step &step)
{
    if (pixels < 6)  // a load takes 16 bytes
        return 0;
    auto at = [row](int x) { return reinterpret_cast<__m128i *>(row + 3 * x); };
    __m128i group = _mm_loadu_si128(at(0));
    int x = 0;
    for (; x + 11 <= pixels; x += 5) {
        const __m128i next = _mm_loadu_si128(at(x + 5));
        _mm_storeu_si128(at(x), step(group));
        group = next;
    }
    _mm_storeu_si128(at(x), step(group));
    return x + 5;
}

// Red and blue swapped with one byte shuffle.
struct SwapRedBlueGroup
{
    __attribute__((target("ssse3"))) __m128i operator()(__m128i group) const
    {
        const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
        return _mm_shuffle_epi8(group, order);
    }
};

// Horizontal differencing undone and red and blue swapped: the sums within
// a group take three shifted adds (one, two, four pixels), and carry (the
// sums of the group before, over every pixel) is added; carry becomes this
// group's.
struct UndoPredictorGroup
{
    __m128i carry;

    __attribute__((target("ssse3"))) __m128i operator()(__m128i group)
    {
        const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, -1);
        const __m128i lastPixel = _mm_setr_epi8(12, 13, 14, 12, 13, 14, 12, 13, 14, 12, 13, 14, 12, 13, 14, -1);
        const __m128i sixteenth = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1);
        __m128i sum = _mm_add_epi8(group, _mm_slli_si128(group, 3));
        sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 6));
        sum = _mm_add_epi8(_mm_add_epi8(sum, _mm_slli_si128(sum, 12)), carry);
        carry = _mm_shuffle_epi8(sum, lastPixel);
        return _mm_or_si128(_mm_shuffle_epi8(sum, order), _mm_and_si128(group, sixteenth));
    }
};

__attribute__((target("ssse3"))) int SwapRedBlueShuffled(std::uint8_t *row, int pixels)
{
    SwapRedBlueGroup step;
    return FiveAtATime(row, pixels, step);
}

// Leaves the sums of the last pixel done in sums (red, green, blue).
__attribute__((target("ssse3"))) int UndoPredictorRgbShuffled(std::uint8_t *row, int pixels, std::uint8_t *sums)
{
    UndoPredictorGroup step{_mm_setzero_si128()};
    const int done = FiveAtATime(row, pixels, step);
    const int last = _mm_cvtsi128_si32(step.carry);
    sums[0] = std::uint8_t(last), sums[1] = std::uint8_t(last >> 8), sums[2] = std::uint8_t(last >> 16);
    return done;
}

bool HasShuffle()
{
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    return shuffle;
}

int SwapRedBlueFast(std::uint8_t *row, int pixels)
{
    return HasShuffle() ? SwapRedBlueShuffled(row, pixels) : 0;
}

int UndoPredictorRgbFast(std::uint8_t *row, int pixels, std::uint8_t *sums)
{
    return HasShuffle() ? UndoPredictorRgbShuffled(row, pixels, sums) : 0;
}
#else
int SwapRedBlueFast(std::uint8_t *, int) { return 0; }
int UndoPredictorRgbFast(std::uint8_t *, int, std::uint8_t *) { return 0; }
#endif

// Red, green, blue to blue, green, red, undoing horizontal differencing on
// the way when asked; the running sums stay in registers (whole ones: GCC
// keeps byte sums in high-byte registers, which costs three times as long).
template <bool Predictor> void FinishRgb(std::uint8_t *row, int pixels)
{
    std::uint8_t sums[3] = {0, 0, 0};
    const int done = Predictor ? UndoPredictorRgbFast(row, pixels, sums) : SwapRedBlueFast(row, pixels);
    row += 3 * done;
    pixels -= done;
    unsigned r = sums[0], g = sums[1], b = sums[2];
    for (int x = 0; x < pixels; ++x, row += 3) {
        if (Predictor) {
            r += row[0], g += row[1], b += row[2];
        } else {
            r = row[0], g = row[1], b = row[2];
        }
        row[0] = std::uint8_t(b), row[1] = std::uint8_t(g), row[2] = std::uint8_t(r);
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
