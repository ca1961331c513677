/*
 * Stores palette entries and finds the one closest to a given colour. The constructor clamps a
 * size outside the limits, while SetSize refuses it and leaves the palette unchanged.
 */
#include "zul/core/GdcPalette.h"

#include <algorithm>
#include <new>

GdcPalette::GdcPalette(int size, const std::uint8_t *rgbTriples)
{
    // rgbTriples must hold three bytes for each entry left after the clamp: a size of 300 gives
    // 256 entries and reads 768 bytes.
    SetSize(std::clamp(size, 0, MaxSize));
    if (!rgbTriples)
        return;
    for (GdcRGB &e : entries_)
    {
        e = {rgbTriples[0], rgbTriples[1], rgbTriples[2]};
        rgbTriples += 3;
    }
}

GdcPalette *GdcPalette::New(int size, const std::uint8_t *rgbTriples) noexcept
{
    try
    {
        return new GdcPalette(size, rgbTriples);
    }
    catch (const std::bad_alloc &)
    {
        return nullptr;
    }
}

bool GdcPalette::SetSize(int size)
{
    if (size < 0 || size > MaxSize)
        return false;
    entries_.resize(std::size_t(size));
    return true;
}

// The pointer leads into the vector, so a SetSize that grows the palette may invalidate it.
GdcRGB *GdcPalette::operator[](int index)
{
    return index >= 0 && index < GetSize() ? &entries_[std::size_t(index)] : nullptr;
}

const GdcRGB *GdcPalette::operator[](int index) const
{
    return index >= 0 && index < GetSize() ? &entries_[std::size_t(index)] : nullptr;
}

int GdcPalette::MatchColour(COLOUR colour24) const
{
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < GetSize(); i++)
    {
        const GdcRGB &e = entries_[std::size_t(i)];
        int dr = e.r - R24(colour24), dg = e.g - G24(colour24), db = e.b - B24(colour24);
        // With black at 0 and white at 1, grey 100 is 30000 from black and 72075 from white, so 0
        // wins.
        int distance = dr * dr + dg * dg + db * db;
        if (best < 0 || distance < bestDistance)
        {
            best = i;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

COLOUR GdcPalette::Colour24(int index) const
{
    const GdcRGB *e = (*this)[index];
    return e ? Rgb24(e->r, e->g, e->b) : 0;
}
