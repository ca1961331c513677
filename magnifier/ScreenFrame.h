// The latest picture of a screen-cast stream and the pointer sent with it.
// The stream's thread stores, the user interface and watcher threads read:
// each side copies under the lock, so neither holds it for longer than a copy.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

class GSurface;

class ScreenFrame
{
public:
    // Byte orders of the 32-bit pixels a stream may send.
    enum class Order { Bgrx, Rgbx };

    // Copies a picture of width by height pixels whose rows lie stride bytes
    // apart. A picture whose rows do not fit in bytes is refused.
    bool Store(const std::uint8_t *data, std::size_t bytes, int width, int height, int stride, Order order);
    // The pointer's position in the picture, as the stream last sent it.
    void StoreCursor(int x, int y);

    bool HasPicture() const;
    // The pointer as last sent, kept on the picture; false before any.
    bool Cursor(int &x, int &y) const;
    bool Contains(int x, int y) const;
    // The centre of the picture; false before any picture.
    bool Centre(int &x, int &y) const;
    // Copies the picture's pixels from (left, top) into the surface at (0, 0);
    // pixels beyond the picture stay as they are. False before any picture.
    bool Capture(GSurface &into, int left, int top) const;

private:
    mutable std::mutex lock_;
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;  // blue, green, red, alpha: a 32-bit surface's rows
    std::optional<std::pair<int, int>> cursor_;
};
