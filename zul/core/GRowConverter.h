// Converts runs of pixels from one surface depth to another: the inner loop
// of GSurface::Blt, chosen once per copy rather than per pixel.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "zul/core/GColour.h"
#include "zul/core/GdcPalette.h"

class GRowConverter
{
public:
    // Palettes may be null. An 8-bit source takes its colours from its palette
    // (grey levels without one); an 8-bit target from a deeper source gets the
    // nearest entry of its palette (a grey level without one). 8 to 8 bits
    // copies the indices.
    GRowConverter(int dstBits, const GdcPalette *dstPalette, int srcBits, const GdcPalette *srcPalette);
    GRowConverter(const GRowConverter &) = delete;
    GRowConverter &operator=(const GRowConverter &) = delete;

    bool Valid() const { return convert_ != nullptr; }  // false for unknown depths
    // Converts count pixels; dst and src may overlap only for equal depths.
    void Convert(std::uint8_t *dst, const std::uint8_t *src, int count);

    // Index of an 8-bit pixel as a 32-bit colour value: the palette entry
    // (black outside the palette), or a grey level without a palette.
    static COLOUR IndexColour32(const GdcPalette *palette, int index);
    // A 32-bit colour value as an index: the nearest entry, or a grey level
    // without a palette (or with an empty one).
    static int NearestIndex(const GdcPalette *palette, COLOUR colour32);

private:
    using ConvertFn = void (*)(GRowConverter &, std::uint8_t *, const std::uint8_t *, int);
    template <class Dst> static void FromIndexed(GRowConverter &, std::uint8_t *, const std::uint8_t *, int);
    template <class Src> static void ToIndexed(GRowConverter &, std::uint8_t *, const std::uint8_t *, int);
    template <class Src, class Dst>
    static void Between(GRowConverter &, std::uint8_t *, const std::uint8_t *, int);
    static void Copy(GRowConverter &, std::uint8_t *, const std::uint8_t *, int);
    int CachedIndex(COLOUR colour32);

    ConvertFn convert_ = nullptr;
    int bytesPerPixel_ = 0;
    std::array<COLOUR, 256> indexTable_{};  // 8-bit source: target raw value per index
    const GdcPalette *dstPalette_ = nullptr;
    // Recent nearest-entry matches; an image has few distinct colours per run,
    // and a palette search costs 256 distances.
    struct Match
    {
        COLOUR key = 0;  // colour with bit 24 set once filled
        int index = 0;
    };
    std::vector<Match> matches_;
};
