// Undoing the five PNG row filters.
#pragma once

#include <cstddef>
#include <cstdint>

// The Paeth predictor: the neighbour (left, up, upper left) nearest to
// left + up - upper left, ties going to left, then up.
std::uint8_t Paeth(int left, int up, int upperLeft);

// Undoes filter type on the n bytes of raw into out, with prior the row above
// (all zeros for the first row of an image or pass) and bpp the bytes per
// pixel (at least 1). Types above 4 are taken as unfiltered.
void Unfilter(int type, const std::uint8_t *raw, const std::uint8_t *prior, std::uint8_t *out, std::size_t n,
              std::size_t bpp);

// Whether UnfilterToBgr is built for this processor; without it, rows are
// unfiltered as stored and reordered after.
#if defined(__SSE2__)
inline constexpr bool UNFILTER_TO_BGR = true;
#else
inline constexpr bool UNFILTER_TO_BGR = false;
#endif

// Undoes filter type on a row of `pixels` 8-bit pixels of bpp 3 (red, green,
// blue) or 4 (and alpha) samples, writing them to out as blue, green, red
// (and alpha). prior is the row above in that same order (all zeros for the
// first row of an image or pass): each filter works on each sample apart,
// so it can be undone in either order. Only where UNFILTER_TO_BGR holds.
void UnfilterToBgr(int type, const std::uint8_t *raw, const std::uint8_t *prior, std::uint8_t *out,
                   std::size_t pixels, std::size_t bpp);
