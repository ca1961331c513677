// ZSoft PCX images: run-length encoded rows of one or more planes.
#pragma once

#include <cstdint>

#include "zul/core/GFilter.h"

class ByteSource;

class GdcPcx : public GFilter
{
public:
    GdcPcx();

    int GetCapabilities() override { return FILTER_CAP_READ | FILTER_CAP_WRITE; }
    // Reads images of 1 to 8 bits (planar or packed) into an 8-bit surface
    // with a palette, and three planes of 8 bits into a 24-bit surface.
    bool ReadSurface(GSurface *surface) override;
    // Writes 8-bit surfaces as 1-, 4- or 8-bit files by their palette, and
    // 15-, 16-, 24- and 32-bit surfaces as red, green and blue planes.
    bool WriteSurface(GSurface *surface) override;

    // The fields of the 128-byte file header that are read or written.
    struct Header
    {
        std::uint8_t bitsPerPlane = 8;
        int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        int hRes = 0, vRes = 0;
        std::uint8_t colourMap[48] = {};
        std::uint8_t planes = 1;
        int bytesPerLine = 0;

        int Width() const { return xMax - xMin + 1; }
        int Height() const { return yMax - yMin + 1; }
        int Depth() const { return planes * bitsPerPlane; }
    };

private:
    bool ReadHeader(Header &header);
    GdcPalette *ReadPalette(const Header &header);
    bool ReadRows(GSurface &surface, const Header &header);
    bool WriteHeader(const Header &header);
    bool WriteRows(GSurface &surface, const Header &header);
    bool WritePalette(const GdcPalette *palette);
};

class GdcPcxFactory : public GFilterFactory
{
public:
    bool CheckFileName(const char *name) override;
    bool CheckHeader(const std::uint8_t *head, std::size_t size) override;
    GFilter *NewFilter() override;
};
