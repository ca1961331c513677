// Memory drawing surfaces, palettes and rectangles.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// A 24-bit colour value: red in the low byte, then green, then blue.
using COLOUR = std::uint32_t;
constexpr COLOUR Rgb24(int r, int g, int b) { return COLOUR(r & 0xff) | COLOUR(g & 0xff) << 8 | COLOUR(b & 0xff) << 16; }
constexpr int R24(COLOUR c) { return c & 0xff; }
constexpr int G24(COLOUR c) { return (c >> 8) & 0xff; }
constexpr int B24(COLOUR c) { return (c >> 16) & 0xff; }

// Converts a colour of depth fromBits (24: a 24-bit colour value; 32: that
// plus alpha in the high byte; 16: 5-6-5; 15: 5-5-5) to a raw value of depth bits.
COLOUR CBit(int bits, COLOUR colour, int fromBits = 24);

struct GdcRGB
{
    std::uint8_t r = 0, g = 0, b = 0;
};

class GdcPalette
{
public:
    explicit GdcPalette(int size = 0, const std::uint8_t *rgbTriples = nullptr);
    bool SetSize(int size);  // 0..256 entries; new entries are black
    int GetSize() const { return int(entries_.size()); }
    GdcRGB *operator[](int index);  // null outside the palette
    const GdcRGB *operator[](int index) const;
    int MatchColour(COLOUR colour24) const;  // index of the nearest entry

private:
    std::vector<GdcRGB> entries_;
};

// A rectangle whose four edges are all inclusive.
class GRegion
{
public:
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    GRegion() = default;
    GRegion(int left, int top, int right, int bottom) : x1(left), y1(top), x2(right), y2(bottom) {}
    int X() const { return x2 - x1 + 1; }
    int Y() const { return y2 - y1 + 1; }
    bool Valid() const { return x2 >= x1 && y2 >= y1; }
    void ZOff(int right, int bottom) { x1 = y1 = 0; x2 = right; y2 = bottom; }
    void Offset(int dx, int dy) { x1 += dx; x2 += dx; y1 += dy; y2 += dy; }
    bool Overlap(const GRegion *other) const;
    bool Overlap(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    void Bound(const GRegion &limit);  // intersects with limit
    bool operator==(const GRegion &) const = default;
};

// A set of non-overlapping rectangles.
class GComplexRegion
{
public:
    GComplexRegion() = default;
    explicit GComplexRegion(const GRegion &rect);
    void Union(const GRegion &rect);
    void Subtract(const GRegion &rect);
    GRegion *First();  // null when empty
    GRegion *Next();   // null after the last
    int Length() const { return int(rects_.size()); }

private:
    std::vector<GRegion> rects_;
    std::size_t cursor_ = 0;
};

// A surface holds its own pixels: 8 bits (palette indices, optional palette),
// 15/16 bits (5-5-5 / 5-6-5), 24 bits (blue, green, red) or 32 bits (blue,
// green, red, alpha); row 0 is the top row.
class GSurface
{
public:
    // Create refuses larger images: decoders pass sizes read from untrusted files.
    static constexpr std::int64_t MaxPixels = std::int64_t(1) << 28;
    static constexpr std::int64_t MaxBytes = std::int64_t(1) << 30;

    GSurface();
    virtual ~GSurface();
    GSurface(const GSurface &) = delete;
    GSurface &operator=(const GSurface &) = delete;

    // Allocates width x height pixels of the given depth, cleared to 0.
    // False (and an empty surface) for bad or oversized arguments.
    virtual bool Create(int width, int height, int bits, int lineLength = 0, bool keep = false);
    int X() const { return width_; }
    int Y() const { return height_; }
    int GetBits() const { return bits_; }
    int GetRowStep() const { return rowStep_; }  // bytes from one row to the next
    std::uint8_t *operator[](int y);             // null outside the surface
    const std::uint8_t *operator[](int y) const;

    // Sets the drawing colour from a colour of depth bits (0: a raw value of
    // the surface's own format; 24: a 24-bit colour value) and returns the
    // previous raw colour.
    COLOUR Colour(COLOUR colour, int bits = 0);
    COLOUR Colour() const { return colour_; }  // the current raw colour
    // Drawing in the current colour; everything is clipped to the surface.
    void Set(int x, int y);
    COLOUR Get(int x, int y) const;  // the raw value, 0 outside
    void Line(int x1, int y1, int x2, int y2);
    void Box(int x1, int y1, int x2, int y2);  // outline, inclusive corners
    void Box(const GRegion *rect = nullptr);
    void Rectangle(int x1, int y1, int x2, int y2);  // filled, inclusive corners
    void Rectangle(const GRegion *rect = nullptr);   // null: the whole surface
    // Copies source (or its region) with its top-left corner at x, y,
    // converting depths; clipped on both surfaces.
    void Blt(int x, int y, GSurface *source, const GRegion *sourceRegion = nullptr);

    GdcPalette *Palette() const { return palette_; }
    void Palette(GdcPalette *palette, bool owned = true);
    // The pixel at x, y as a 24-bit colour value, whatever the depth.
    COLOUR Get24(int x, int y) const;

private:
    void FreePalette();
    std::vector<std::uint8_t> pixels_;
    int width_ = 0, height_ = 0, bits_ = 0, rowStep_ = 0;
    COLOUR colour_ = 0;
    GdcPalette *palette_ = nullptr;
    bool ownsPalette_ = false;
};

class GMemDC : public GSurface
{
public:
    GMemDC() = default;
    GMemDC(int width, int height, int bits) { Create(width, height, bits); }
};
