#include "filters/TiffLayout.h"

#include <utility>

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
    if (sampleBits == 8) {
        if (predictor) {
            for (int i = samples; i < values; ++i)
                out[i] = std::uint8_t(out[i] + out[i - samples]);
        }
    } else if (sampleBits == 16) {
        if (predictor)
            UndoPredictor16(stored, values, samples, bigEndian);
        const std::uint8_t *high = stored + (bigEndian ? 0 : 1);
        for (int i = 0; i < values; ++i)
            out[i] = high[2 * i];
    } else {
        Unpack(stored, out, width, sampleBits);
    }
    if (samples == 3) {
        for (int i = 0; i + 2 < values; i += 3)
            std::swap(out[i], out[i + 2]);
    }
}
