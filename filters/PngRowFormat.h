// Moving one PNG row between its stored form and a surface row.
#pragma once

#include <cstdint>

#include "filters/PngHeader.h"

// Stores the unfiltered row of pass into the surface row dst, which has the
// depth header.SurfaceBits(): palette indices as they are, grey scaled to
// 8 bits, colour as blue, green, red (and alpha); 16-bit samples give their
// high byte.
void StoreRow(const PngHeader &header, const PngPass &pass, const std::uint8_t *row, std::uint8_t *dst);

// Packs width pixels of a surface row of depth bits into the stored form of
// header (filter type byte not included): 8 bits into header.depth bits of
// index or grey, 16 (5-6-5), 24 and 32 bits into 8-bit RGB.
void PackRow(const PngHeader &header, int bits, const std::uint8_t *src, std::uint8_t *row);
