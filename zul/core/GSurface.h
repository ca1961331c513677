// Memory drawing surfaces, palettes and rectangles.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "zul/core/GColour.h"
#include "zul/core/GComplexRegion.h"
#include "zul/core/GRegion.h"
#include "zul/core/GdcPalette.h"

// A surface holds its own pixels: 8 bits (palette indices, optional palette),
// 15/16 bits (5-5-5 / 5-6-5), 24 bits (blue, green, red) or 32 bits (blue,
// green, red, alpha); row 0 is the top row. Raw pixel values are described
// at CBit.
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

    // Allocates width x height pixels of the given depth (8, 15, 16, 24, 32),
    // cleared to 0. lineLength is the row step in bytes, 0 for the tightest.
    // keep copies the old pixels that fit into the new surface (converting
    // depths). The palette stays attached. False (and an empty surface) for
    // bad or oversized arguments or when memory runs out.
    virtual bool Create(int width, int height, int bits, int lineLength = 0, bool keep = false);
    int X() const { return width_; }
    int Y() const { return height_; }
    int GetBits() const { return bits_; }
    int GetRowStep() const { return rowStep_; }  // bytes from one row to the next
    std::uint8_t *operator[](int y);             // null outside the surface
    const std::uint8_t *operator[](int y) const;

    // Sets the drawing colour from a colour of depth bits (0: a raw value of
    // the surface's own format; 8: a palette index; 15, 16, 24, 32: colours as
    // for CBit) and returns the previous raw colour. An 8-bit surface takes
    // the nearest entry of its palette, or a grey level without one.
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
    // Attaches palette (null detaches), deleting a different palette the
    // surface owned; owned makes the surface delete it in turn.
    void Palette(GdcPalette *palette, bool owned = true);
    // The pixel at x, y as a 24-bit colour value, whatever the depth.
    COLOUR Get24(int x, int y) const;

private:
    void FreePalette();
    void Clear();
    void FillRect(int left, int top, int right, int bottom);
    void ClippedLine(int x1, int y1, int x2, int y2);
    COLOUR RawFromColour32(COLOUR colour32) const;
    COLOUR ReadPixel(const std::uint8_t *p) const;
    void WritePixel(std::uint8_t *p, COLOUR raw) const;
    int BytesPerPixel() const;
    struct FreeBytes
    {
        void operator()(std::uint8_t *bytes) const { std::free(bytes); }
    };
    using Pixels = std::unique_ptr<std::uint8_t[], FreeBytes>;
    Pixels pixels_;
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
