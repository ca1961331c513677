// How a TIFF image's pixels are stored, and how a stored row becomes a row
// of the surface: 8-bit samples are the surface's bytes, 16-bit samples give
// their high byte, 1-, 2- and 4-bit samples one palette index a byte; three
// samples are red, green, blue and become blue, green, red.
#pragma once

#include <cstdint>

struct TiffLayout
{
    int samples = 1;     // per pixel: 1 or 3
    int sampleBits = 8;  // 1, 2, 4, 8 or 16
    bool bigEndian = false;
    bool predictor = false;  // horizontal differencing (8- and 16-bit samples)

    bool Supported() const;
    int SurfaceBits() const { return samples == 3 ? 24 : 8; }
    std::int64_t StoredRowBytes(std::int64_t width) const
    {
        return (width * samples * sampleBits + 7) / 8;
    }
    // Rows of 8-bit samples are decoded straight into the surface.
    bool Direct() const { return sampleBits == 8; }
    // Turns a stored row into surface row out (the same memory when Direct);
    // stored may be changed on the way.
    void ToSurface(std::uint8_t *stored, std::uint8_t *out, int width) const;
};
