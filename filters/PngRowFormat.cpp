/*
 * Converts single rows between PNG sample order and surface order. StoreRow picks an unpacking
 * loop by sample depth and spreads the pixels of a pass over the surface row; PackRow picks a
 * packing loop by surface depth and handles whole rows only. Neither touches the filter type byte
 * or chooses which image row to work on.
 */
#include "filters/PngRowFormat.h"

#include <cstring>

#include "filters/Rgb565.h"

namespace {

// Samples below 8 bits, most significant first within each byte.
void StorePacked(const PngHeader &header, const PngPass &pass, const std::uint8_t *row, std::uint8_t *dst)
{
    const int depth = header.depth;
    const int mask = (1 << depth) - 1;
    // Grey levels 0..mask spread over 0..255 (1 bit: x255, 2: x85, 4: x17).
    const int scale = header.colourType == PNG_GREY ? 255 / mask : 1;
    // Source pixels are adjacent, so bit advances by depth while x jumps by the pass step. At
    // depth 2, pixel 5 has bit 10: byte 1, shifted right by 8 - 2 - 2 = 4.
    int bit = 0;
    for (int i = 0, x = pass.x0; i < pass.width; ++i, x += pass.dx, bit += depth) {
        int value = (row[bit >> 3] >> (8 - depth - (bit & 7))) & mask;
        dst[x] = std::uint8_t(value * scale);
    }
}

// Samples of 8 or 16 bits (Bps bytes each, high byte first).
template <int Bps>
void StoreWhole(const PngHeader &header, const PngPass &pass, const std::uint8_t *row, std::uint8_t *dst)
{
    const int channels = header.Channels();
    const int step = Bps * channels;
    const int outStep = header.SurfaceBits() / 8 * pass.dx;
    std::uint8_t *out = dst + std::ptrdiff_t(pass.x0) * (header.SurfaceBits() / 8);
    const std::uint8_t *in = row;
    const std::uint8_t *end = row + std::ptrdiff_t(pass.width) * step;
    switch (channels) {
    case 1:
        // A block copy works only when source and surface pixels are both adjacent single bytes;
        // 16-bit samples and spaced passes need the loop.
        if (Bps == 1 && pass.dx == 1) {
            std::memcpy(out, in, std::size_t(pass.width));
            return;
        }
        for (; in < end; in += step, out += outStep)
            out[0] = in[0];
        break;
    case 2:  // grey, alpha
        for (; in < end; in += step, out += outStep) {
            out[0] = out[1] = out[2] = in[0];
            out[3] = in[Bps];
        }
        break;
    case 3:
        for (; in < end; in += step, out += outStep) {
            out[0] = in[2 * Bps];
            out[1] = in[Bps];
            out[2] = in[0];
        }
        break;
    default:  // red, green, blue, alpha
        for (; in < end; in += step, out += outStep) {
            out[0] = in[2 * Bps];
            out[1] = in[Bps];
            out[2] = in[0];
            out[3] = in[3 * Bps];
        }
        break;
    }
}

// Below 8 bits the pixels are ORed in, so row must be zeroed beforehand. At depth 1 any nonzero
// source byte sets its bit; at depth 4 only the low four bits survive, even x going to the high
// half of the byte.
void PackIndices(int depth, int width, const std::uint8_t *src, std::uint8_t *row)
{
    if (depth == 8) {
        std::memcpy(row, src, std::size_t(width));
        return;
    }
    for (int x = 0; x < width; ++x) {
        if (depth == 1) {
            if (src[x])
                row[x >> 3] |= std::uint8_t(0x80 >> (x & 7));
        } else {  // 4 bits
            row[x >> 1] |= (x & 1) ? std::uint8_t(src[x] & 0x0f) : std::uint8_t(src[x] << 4);
        }
    }
}

// Blue, green, red (and a fourth byte, dropped) to red, green, blue.
void PackBgr(int width, int pixelBytes, const std::uint8_t *src, std::uint8_t *row)
{
    for (int x = 0; x < width; ++x, src += pixelBytes, row += 3) {
        row[0] = src[2];
        row[1] = src[1];
        row[2] = src[0];
    }
}

} // namespace

// Writes only the pixels belonging to pass and leaves the rest of dst alone, so the passes that
// share a surface row can fill it in turn.
void StoreRow(const PngHeader &header, const PngPass &pass, const std::uint8_t *row, std::uint8_t *dst)
{
    if (header.depth < 8)
        StorePacked(header, pass, row, dst);
    else if (header.depth == 8)
        StoreWhole<1>(header, pass, row, dst);
    else
        StoreWhole<2>(header, pass, row, dst);
}

void PackRow(const PngHeader &header, int bits, const std::uint8_t *src, std::uint8_t *row)
{
    switch (bits) {
    case 8:
        PackIndices(header.depth, header.width, src, row);
        break;
    case 16:
        Rgb565ToRgb(src, header.width, row);
        break;
    default:
        // Here bits / 8 is the source step, 3 or 4 bytes, while the output is 3 bytes a pixel
        // whatever header.depth says.
        PackBgr(header.width, bits / 8, src, row);
        break;
    }
}
