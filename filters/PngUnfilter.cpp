#include "filters/PngUnfilter.h"

#include <cstdlib>
#include <cstring>
#include <type_traits>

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
    return (toLeft <= toUp) & (toLeft <= toUpperLeft) ? left : upOrCorner;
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
