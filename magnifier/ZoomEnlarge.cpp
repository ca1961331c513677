/*
 * Builds the first row of each band of squares pixel by pixel, adds its grid columns, copies it
 * down the band and paints the band's last row in the grid colour. ZoomEnlarge checks the sizes
 * that the helpers rely on and picks the pixel format.
 */
#include "magnifier/ZoomEnlarge.h"

#include <algorithm>
#include <cstring>

#include "zul/core/GPixelFormat.h"
#include "zul/core/GSurface.h"

namespace
{
template <typename Format>
void EnlargeRow(std::uint8_t *out, const std::uint8_t *in, int width, int zoom)
{
    constexpr int bytes = Format::Bytes;
    for (int x = 0; x < width; in += bytes)
    {
        // The last square may be cut: width 10 at zoom 4 gives runs of 4, 4 and 2.
        const int run = std::min(zoom, width - x);
        for (int i = 0; i < run; i++, out += bytes)
            std::memcpy(out, in, bytes);
        x += run;
    }
}

template <typename Format>
void GridColumns(std::uint8_t *out, int width, int zoom, COLOUR grid)
{
    for (int x = zoom - 1; x < width; x += zoom)
        Format::Write(out + std::size_t(x) * Format::Bytes, grid);
}

template <typename Format>
void Enlarge(GSurface &to, const GSurface &from, int zoom, std::optional<COLOUR> grid)
{
    const int width = to.X(), height = to.Y();
    const std::size_t rowBytes = std::size_t(width) * Format::Bytes;
    for (int sy = 0; sy < from.Y() && sy * zoom < height; sy++)
    {
        const int top = sy * zoom, bottom = std::min(top + zoom, height);
        std::uint8_t *first = to[top];
        EnlargeRow<Format>(first, from[sy], width, zoom);
        if (grid)
            GridColumns<Format>(first, width, zoom, *grid);
        for (int y = top + 1; y < bottom; y++)
            std::memcpy(to[y], first, rowBytes);
        // A band cut off at the bottom gets no line: with height 10 and zoom 4, the band at 8
        // would need row 11.
        if (grid && top + zoom - 1 < height)
        {
            std::uint8_t *line = to[top + zoom - 1];
            for (int x = 0; x < width; x++)
                Format::Write(line + std::size_t(x) * Format::Bytes, *grid);
        }
    }
}
}  // namespace

// On a mismatch the target stays untouched. At zoom 4, 3 source columns cover a width of 10 and 2
// do not.
void ZoomEnlarge(GSurface &to, const GSurface &from, int zoom, std::optional<COLOUR> grid)
{
    // The small surface must cover the big one: enough columns and rows.
    if (zoom < 1 || from.GetBits() != to.GetBits() || std::int64_t(from.X()) * zoom < to.X() ||
        std::int64_t(from.Y()) * zoom < to.Y())
        return;
    GPixelFormat::WithFormat(to.GetBits(), [&](auto format) { Enlarge<decltype(format)>(to, from, zoom, grid); });
}
