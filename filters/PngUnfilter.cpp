#include "filters/PngUnfilter.h"

#include <cstdlib>
#include <cstring>

namespace {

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
        out[i] = std::uint8_t(raw[i] + Paeth(out[i - bpp], prior[i], prior[i - bpp]));
}

} // namespace

std::uint8_t Paeth(int left, int up, int upperLeft)
{
    // The three distances |p - left|, |p - up|, |p - upperLeft| with
    // p = left + up - upperLeft, rewritten without p.
    int toLeft = std::abs(up - upperLeft);
    int toUp = std::abs(left - upperLeft);
    int toUpperLeft = std::abs(left + up - 2 * upperLeft);
    if (toLeft <= toUp && toLeft <= toUpperLeft)
        return std::uint8_t(left);
    return std::uint8_t(toUp <= toUpperLeft ? up : upperLeft);
}

void Unfilter(int type, const std::uint8_t *raw, const std::uint8_t *prior, std::uint8_t *out, std::size_t n,
              std::size_t bpp)
{
    switch (type) {
    case FILTER_SUB:
        UndoSub(raw, out, n, bpp);
        break;
    case FILTER_UP:
        UndoUp(raw, prior, out, n);
        break;
    case FILTER_AVERAGE:
        UndoAverage(raw, prior, out, n, bpp);
        break;
    case FILTER_PAETH:
        UndoPaeth(raw, prior, out, n, bpp);
        break;
    default:  // None, and unknown types read as None
        std::memcpy(out, raw, n);
        break;
    }
}
