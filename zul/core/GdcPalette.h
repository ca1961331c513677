// A palette of up to 256 red, green, blue entries for 8-bit surfaces.
#pragma once

#include <cstdint>
#include <vector>

#include "zul/core/GColour.h"

struct GdcRGB
{
    std::uint8_t r = 0, g = 0, b = 0;
};

class GdcPalette
{
public:
    static constexpr int MaxSize = 256;

    // size entries (clamped to 0..256), taken from size red, green, blue
    // triples when given, else black.
    explicit GdcPalette(int size = 0, const std::uint8_t *rgbTriples = nullptr);
    // A new palette made as by the constructor, or null when memory runs out.
    static GdcPalette *New(int size = 0, const std::uint8_t *rgbTriples = nullptr) noexcept;
    bool SetSize(int size);  // 0..256 entries; new entries are black
    int GetSize() const { return int(entries_.size()); }
    GdcRGB *operator[](int index);  // null outside the palette
    const GdcRGB *operator[](int index) const;
    // Index of the nearest entry (least squared distance, lowest index on a
    // tie); -1 for an empty palette.
    int MatchColour(COLOUR colour24) const;
    // Entry index as a 24-bit colour value; black outside the palette.
    COLOUR Colour24(int index) const;

private:
    std::vector<GdcRGB> entries_;
};
