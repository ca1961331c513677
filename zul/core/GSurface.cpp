#include "zul/core/GSurface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include <sys/mman.h>

#include "zul/core/GPixelFormat.h"
#include "zul/core/GRowConverter.h"

using namespace GPixelFormat;

namespace {

// The row step for a surface of this shape, or 0 when it must be refused.
// Every product is taken in 64 bits, so no size can wrap round.
std::int64_t CheckedRowStep(int width, int height, int bits, int lineLength)
{
    if (width <= 0 || height <= 0 || !IsDepth(bits) || lineLength < 0)
        return 0;
    if (std::int64_t(width) * height > GSurface::MaxPixels)
        return 0;
    std::int64_t tightStep = std::int64_t(width) * BytesPerPixel(bits);
    std::int64_t step = lineLength ? lineLength : tightStep;
    if (step < tightStep || step * height > GSurface::MaxBytes)
        return 0;
    return step;
}

// A big surface is written once from top to bottom: in pages of 2 MB it
// costs a few hundred page faults instead of a few hundred thousand.
void PreferLargePages(std::uint8_t *pixels, std::size_t size)
{
    constexpr std::size_t Large = std::size_t(2) << 20;
    if (size < 4 * Large)
        return;
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(pixels) + Large - 1) & ~(Large - 1);
    const std::uintptr_t last = (reinterpret_cast<std::uintptr_t>(pixels) + size) & ~(Large - 1);
    if (last > first)
        madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

}  // namespace

GSurface::GSurface() = default;

GSurface::~GSurface()
{
    FreePalette();
}

bool GSurface::Create(int width, int height, int bits, int lineLength, bool keep)
{
    std::int64_t step = CheckedRowStep(width, height, bits, lineLength);
    // calloc: large blocks come from the system already zero, so a big image
    // costs no pass of clearing before its decoder writes every byte.
    Pixels pixels(step ? static_cast<std::uint8_t *>(std::calloc(std::size_t(step * height), 1)) : nullptr);
    if (!pixels)
        step = 0;
    else
        PreferLargePages(pixels.get(), std::size_t(step * height));
    GSurface old;
    if (keep)
    {
        std::swap(old.pixels_, pixels_);
        old.width_ = width_, old.height_ = height_, old.bits_ = bits_, old.rowStep_ = rowStep_;
        old.Palette(palette_, false);
    }
    Clear();
    if (!step)
        return false;
    pixels_ = std::move(pixels);
    width_ = width, height_ = height, bits_ = bits, rowStep_ = int(step);
    if (keep)
        Blt(0, 0, &old);
    return true;
}

void GSurface::Clear()
{
    pixels_.reset();
    width_ = height_ = bits_ = rowStep_ = 0;
    colour_ = 0;
}

std::uint8_t *GSurface::operator[](int y)
{
    return y >= 0 && y < height_ ? pixels_.get() + std::size_t(y) * std::size_t(rowStep_) : nullptr;
}

const std::uint8_t *GSurface::operator[](int y) const
{
    return y >= 0 && y < height_ ? pixels_.get() + std::size_t(y) * std::size_t(rowStep_) : nullptr;
}

int GSurface::BytesPerPixel() const
{
    return GPixelFormat::BytesPerPixel(bits_);
}

COLOUR GSurface::ReadPixel(const std::uint8_t *p) const
{
    COLOUR raw = 0;
    WithFormat(bits_, [&](auto format) { raw = format.Read(p); });
    return raw;
}

void GSurface::WritePixel(std::uint8_t *p, COLOUR raw) const
{
    WithFormat(bits_, [&](auto format) { format.Write(p, raw); });
}

COLOUR GSurface::RawFromColour32(COLOUR colour32) const
{
    if (bits_ == 8)
        return COLOUR(GRowConverter::NearestIndex(palette_, colour32));
    COLOUR raw = colour32;
    WithFormat(bits_, [&](auto format) { raw = format.FromColour32(colour32); });
    return raw;
}

COLOUR GSurface::Colour(COLOUR colour, int bits)
{
    COLOUR previous = colour_;
    if (bits == 8 && bits_ != 8)
        colour_ = RawFromColour32(GRowConverter::IndexColour32(palette_, int(colour & 0xff)));
    else if (IsDepth(bits) && bits != 8)
        WithFormat(bits, [&](auto format) { colour_ = RawFromColour32(format.ToColour32(colour)); });
    else
        colour_ = bits_ && bits_ < 32 ? colour & ((COLOUR(1) << (BytesPerPixel() * 8)) - 1) : colour;
    return previous;
}

void GSurface::Set(int x, int y)
{
    if (x >= 0 && x < width_ && y >= 0 && y < height_)
        WritePixel((*this)[y] + std::size_t(x) * BytesPerPixel(), colour_);
}

COLOUR GSurface::Get(int x, int y) const
{
    if (x < 0 || x >= width_ || y < 0 || y >= height_)
        return 0;
    return ReadPixel((*this)[y] + std::size_t(x) * BytesPerPixel());
}

COLOUR GSurface::Get24(int x, int y) const
{
    if (x < 0 || x >= width_ || y < 0 || y >= height_)
        return 0;
    COLOUR raw = Get(x, y);
    if (bits_ == 8)
        return GRowConverter::IndexColour32(palette_, int(raw)) & 0xffffff;
    COLOUR colour32 = 0;
    WithFormat(bits_, [&](auto format) { colour32 = format.ToColour32(raw); });
    return colour32 & 0xffffff;
}

void GSurface::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    FillRect(std::max(x1, 0), std::max(y1, 0), std::min(x2, width_ - 1), std::min(y2, height_ - 1));
}

void GSurface::Rectangle(const GRegion *rect)
{
    if (rect)
        Rectangle(rect->x1, rect->y1, rect->x2, rect->y2);
    else
        FillRect(0, 0, width_ - 1, height_ - 1);
}

// Fills an already clipped rectangle. Narrow ones (the magnifier draws one
// per captured pixel) are written pixel by pixel; wide ones fill the first
// row by doubling and copy it to the others.
void GSurface::FillRect(int left, int top, int right, int bottom)
{
    if (left > right || top > bottom)
        return;
    constexpr int NarrowPixels = 16;
    const std::size_t bytes = std::size_t(BytesPerPixel());
    const std::size_t count = std::size_t(right - left + 1);
    const std::size_t step = std::size_t(rowStep_);
    std::uint8_t *first = pixels_.get() + std::size_t(top) * step + std::size_t(left) * bytes;
    std::uint8_t pixel[4];
    WritePixel(pixel, colour_);
    if (count <= NarrowPixels)
    {
        WithFormat(bits_, [&](auto format) {
            for (std::uint8_t *row = first; top <= bottom; top++, row += step)
                for (std::size_t i = 0; i < count; i++)
                    std::memcpy(row + i * format.Bytes, pixel, format.Bytes);
        });
        return;
    }
    std::memcpy(first, pixel, bytes);
    for (std::size_t done = 1; done < count; done *= 2)
        std::memcpy(first + done * bytes, first, std::min(done, count - done) * bytes);
    for (std::uint8_t *row = first + step; ++top <= bottom; row += step)
        std::memcpy(row, first, count * bytes);
}

void GSurface::Box(int x1, int y1, int x2, int y2)
{
    Rectangle(x1, y1, x2, y1);
    Rectangle(x1, y2, x2, y2);
    Rectangle(x1, y1, x1, y2);
    Rectangle(x2, y1, x2, y2);
}

void GSurface::Box(const GRegion *rect)
{
    if (rect)
        Box(rect->x1, rect->y1, rect->x2, rect->y2);
    else
        Box(0, 0, width_ - 1, height_ - 1);
}

void GSurface::Line(int x1, int y1, int x2, int y2)
{
    if (x1 == x2 || y1 == y2)
        Rectangle(x1, y1, x2, y2);
    else
        ClippedLine(x1, y1, x2, y2);
}

// Bresenham's line: along the longer axis every step sets the pixel nearest
// to the ideal line (halves rounded away from the start). Only the steps
// that fall inside the surface are walked, so far-off end points cost
// nothing; the first visible step is computed directly, in 128 bits because
// the product of two coordinate spans does not fit in 64.
void GSurface::ClippedLine(int x1, int y1, int x2, int y2)
{
    const bool steep = std::abs(std::int64_t(y2) - y1) > std::abs(std::int64_t(x2) - x1);
    const std::int64_t major1 = steep ? y1 : x1, major2 = steep ? y2 : x2;
    const std::int64_t minor1 = steep ? x1 : y1, minor2 = steep ? x2 : y2;
    const std::int64_t majorLimit = (steep ? height_ : width_) - 1;
    const std::int64_t span = std::abs(major2 - major1), rise = std::abs(minor2 - minor1);
    const int majorStep = major2 > major1 ? 1 : -1, minorStep = minor2 > minor1 ? 1 : -1;

    // Steps i whose major coordinate major1 + majorStep * i lies in 0..majorLimit.
    std::int64_t first = majorStep > 0 ? -major1 : major1 - majorLimit;
    std::int64_t last = majorStep > 0 ? majorLimit - major1 : major1;
    first = std::max<std::int64_t>(first, 0);
    last = std::min(last, span);
    if (first > last)
        return;

    // minor offset at step i = (2 * i * rise + span) / (2 * span), kept as a
    // quotient and remainder from there on.
    __extension__ using Int128 = __int128;
    const Int128 numerator = Int128(2) * first * rise + span;
    std::int64_t offset = std::int64_t(numerator / (2 * span));
    std::int64_t remainder = std::int64_t(numerator % (2 * span));
    for (std::int64_t i = first; i <= last; i++)
    {
        std::int64_t major = major1 + majorStep * i, minor = minor1 + minorStep * offset;
        if (steep)
            Set(int(minor), int(major));
        else
            Set(int(major), int(minor));
        remainder += 2 * rise;
        if (remainder >= 2 * span)
        {
            remainder -= 2 * span;
            offset++;
        }
    }
}

void GSurface::Blt(int x, int y, GSurface *source, const GRegion *sourceRegion)
{
    if (!source || !pixels_ || !source->pixels_)
        return;
    GRegion wanted = sourceRegion ? *sourceRegion : GRegion(0, 0, source->width_ - 1, source->height_ - 1);
    GRegion from = wanted;
    from.Bound(GRegion(0, 0, source->width_ - 1, source->height_ - 1));
    if (!from.Valid())
        return;
    // Where the clipped source lands, then that cut to this surface; 64 bits
    // because x plus an offset may leave the int range.
    const std::int64_t toX = std::int64_t(x) + from.x1 - wanted.x1, toY = std::int64_t(y) + from.y1 - wanted.y1;
    const std::int64_t left = std::max<std::int64_t>(toX, 0), top = std::max<std::int64_t>(toY, 0);
    const std::int64_t right = std::min<std::int64_t>(toX + from.X() - 1, width_ - 1);
    const std::int64_t bottom = std::min<std::int64_t>(toY + from.Y() - 1, height_ - 1);
    if (left > right || top > bottom)
        return;
    int fromX = int(from.x1 + (left - toX)), fromY = int(from.y1 + (top - toY));
    const int width = int(right - left + 1), height = int(bottom - top + 1);

    // A copy within one surface reads from a snapshot, so that overlapping
    // rows are not overwritten before they are read.
    GSurface snapshot;
    if (source == this)
    {
        if (!snapshot.Create(width, height, bits_))
            return;
        const std::size_t bytes = std::size_t(BytesPerPixel());
        for (int row = 0; row < height; row++)
            std::memcpy(snapshot[row], (*this)[fromY + row] + std::size_t(fromX) * bytes, std::size_t(width) * bytes);
        source = &snapshot;
        fromX = fromY = 0;
    }
    GRowConverter converter(bits_, palette_, source->bits_, source->palette_);
    const std::size_t toOffset = std::size_t(left) * std::size_t(BytesPerPixel());
    const std::size_t fromOffset = std::size_t(fromX) * std::size_t(source->BytesPerPixel());
    for (int row = 0; row < height; row++)
        converter.Convert((*this)[int(top) + row] + toOffset, (*source)[fromY + row] + fromOffset, width);
}

void GSurface::Palette(GdcPalette *palette, bool owned)
{
    if (palette != palette_)
        FreePalette();
    palette_ = palette;
    ownsPalette_ = palette && owned;
}

void GSurface::FreePalette()
{
    if (ownsPalette_)
        delete palette_;
    palette_ = nullptr;
    ownsPalette_ = false;
}
