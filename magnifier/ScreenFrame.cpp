#include "magnifier/ScreenFrame.h"

#include <algorithm>
#include <cstring>

#include "zul/core/GSurface.h"

namespace
{
// The most a picture may hold: two 8K monitors side by side.
constexpr std::int64_t MaxPixels = std::int64_t(15360) * 4320;

// The fourth byte of a stream's pixel is padding or alpha: the copy is opaque.
void CopyRow(std::uint8_t *to, const std::uint8_t *from, int width, ScreenFrame::Order order)
{
    const bool swap = order == ScreenFrame::Order::Rgbx;
    for (int x = 0; x < width; x++, to += 4, from += 4)
    {
        to[0] = from[swap ? 2 : 0];
        to[1] = from[1];
        to[2] = from[swap ? 0 : 2];
        to[3] = 255;
    }
}
}  // namespace

bool ScreenFrame::Store(const std::uint8_t *data, std::size_t bytes, int width, int height, int stride, Order order)
{
    if (!data || width < 1 || height < 1 || std::int64_t(width) * height > MaxPixels ||
        std::int64_t(stride) < std::int64_t(width) * 4 ||
        std::int64_t(stride) * (height - 1) + std::int64_t(width) * 4 > std::int64_t(bytes))
        return false;
    // Converted outside the lock; only the swap happens under it.
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; y++)
        CopyRow(pixels.data() + std::size_t(y) * width * 4, data + std::size_t(y) * stride, width, order);
    std::lock_guard<std::mutex> hold(lock_);
    pixels_.swap(pixels);
    width_ = width;
    height_ = height;
    return true;
}

void ScreenFrame::StoreCursor(int x, int y)
{
    std::lock_guard<std::mutex> hold(lock_);
    cursor_ = std::make_pair(x, y);
}

bool ScreenFrame::HasPicture() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return width_ > 0;
}

bool ScreenFrame::Cursor(int &x, int &y) const
{
    std::lock_guard<std::mutex> hold(lock_);
    if (!cursor_)
        return false;
    // The hot spot may sit a pixel beyond the edge; the reading stays on the picture.
    x = width_ > 0 ? std::clamp(cursor_->first, 0, width_ - 1) : cursor_->first;
    y = height_ > 0 ? std::clamp(cursor_->second, 0, height_ - 1) : cursor_->second;
    return true;
}

bool ScreenFrame::Contains(int x, int y) const
{
    std::lock_guard<std::mutex> hold(lock_);
    return x >= 0 && y >= 0 && x < width_ && y < height_;
}

bool ScreenFrame::Centre(int &x, int &y) const
{
    std::lock_guard<std::mutex> hold(lock_);
    if (width_ < 1)
        return false;
    x = width_ / 2;
    y = height_ / 2;
    return true;
}

bool ScreenFrame::Capture(GSurface &into, int left, int top) const
{
    GMemDC part;
    {
        std::lock_guard<std::mutex> hold(lock_);
        if (width_ < 1)
            return false;
        const int x1 = std::max(left, 0), y1 = std::max(top, 0);
        const int x2 = int(std::min<std::int64_t>(std::int64_t(left) + into.X(), width_));
        const int y2 = int(std::min<std::int64_t>(std::int64_t(top) + into.Y(), height_));
        if (x1 >= x2 || y1 >= y2)
            return true;
        if (!part.Create(x2 - x1, y2 - y1, 32))
            return false;
        for (int y = y1; y < y2; y++)
            std::memcpy(part[y - y1], pixels_.data() + (std::size_t(y) * width_ + x1) * 4, std::size_t(x2 - x1) * 4);
    }
    // Converted to the surface's depth outside the lock.
    into.Blt(std::max(left, 0) - left, std::max(top, 0) - top, &part);
    return true;
}
