/*
 * Converts the 13 stored header bytes to typed fields and back, and derives the sizes of the
 * image's rows. Decode reads bytes into the fields and Encode writes the fields over bytes. Pass
 * splits the image into sub-images, and RawSize sums their rows, using the pixel size that
 * Channels and depth give.
 */
#include "filters/PngHeader.h"

namespace {

bool ValidDepth(int colourType, int depth)
{
    switch (colourType) {
    case PNG_GREY:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case PNG_PALETTE:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case PNG_RGB:
    case PNG_GREY_ALPHA:
    case PNG_RGB_ALPHA:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

// Adam7: first pixel and steps of the seven passes.
constexpr int ADAM7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Counts the positions first, first + step and so on below size, rounding up: size 5, first 4,
// step 8 gives (5 - 4 + 7) / 8 = 1, while size 4 gives 0.
int PassExtent(int size, int first, int step)
{
    return size > first ? (size - first + step - 1) / step : 0;
}

} // namespace

bool PngHeader::Decode()
{
    std::uint32_t w = PngGet32(bytes), h = PngGet32(bytes + 4);
    depth = bytes[8];
    colourType = bytes[9];
    compression = bytes[10];
    filter = bytes[11];
    interlace = bytes[12];
    // Sizes are 31-bit numbers; the top bit set is invalid, as is zero.
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu)
        return false;
    // Both sizes now fit int. When the size check fails, width and height keep their old values,
    // but the other fields are already replaced.
    width = int(w);
    height = int(h);
    return ValidDepth(colourType, depth) && compression == 0 && filter == 0 && interlace <= 1;
}

void PngHeader::Encode()
{
    PngPut32(bytes, std::uint32_t(width));
    PngPut32(bytes + 4, std::uint32_t(height));
    bytes[8] = depth;
    bytes[9] = colourType;
    bytes[10] = compression;
    bytes[11] = filter;
    bytes[12] = interlace;
}

int PngHeader::Channels() const
{
    switch (colourType) {
    case PNG_RGB:
        return 3;
    case PNG_GREY_ALPHA:
        return 2;
    case PNG_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

int PngHeader::SurfaceBits() const
{
    switch (colourType) {
    case PNG_RGB:
        return 24;
    case PNG_GREY_ALPHA:
    case PNG_RGB_ALPHA:
        return 32;  // alpha kept
    default:
        return 8;
    }
}

PngPass PngHeader::Pass(int index) const
{
    PngPass pass;
    // Without interlacing index is ignored and PngPass keeps its default origin and steps;
    // otherwise it must be 0 to 6.
    if (!interlace) {
        pass.width = width;
        pass.height = height;
        return pass;
    }
    const int *p = ADAM7[index];
    pass.x0 = p[0];
    pass.y0 = p[1];
    pass.dx = p[2];
    pass.dy = p[3];
    pass.width = PassExtent(width, pass.x0, pass.dx);
    pass.height = PassExtent(height, pass.y0, pass.dy);
    return pass;
}

std::int64_t PngHeader::RawSize() const
{
    std::int64_t total = 0;
    for (int i = 0; i < Passes(); ++i) {
        PngPass pass = Pass(i);
        // An empty pass has no filter type bytes either: a 1x1 interlaced 8-bit RGB image has only
        // pass 0, giving 1 * (1 + 3) = 4 bytes.
        if (!pass.Empty())
            total += std::int64_t(pass.height) * (1 + RowBytes(pass.width));
    }
    return total;
}
