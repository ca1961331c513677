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
