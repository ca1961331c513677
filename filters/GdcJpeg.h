// JPEG through libjpeg-turbo (libjpeg 6b interface): the filter sets the
// library up, moves rows between it and the surface and converts colours.
// The file is read and written by name through a C stream; the filter's own
// file is closed first.
//
// What a read image becomes:
//   greyscale            8-bit surface with a 256-entry grey ramp palette
//   YCbCr or RGB         24-bit surface, blue, green, red
//   CMYK or YCCK         32-bit surface, blue, green, red, alpha opaque; files
//                        with an Adobe marker hold inverted CMYK (as
//                        Photoshop writes it), others plain CMYK
// libjpeg's messages never reach the terminal: the text of a failure is left
// under "errormsg" in Props, warnings are dropped.
#pragma once

#include "zul/core/GFilter.h"

class GdcJpeg : public GFilter
{
public:
    GdcJpeg();

    int GetCapabilities() override { return FILTER_CAP_READ | FILTER_CAP_WRITE; }
    // Rows decoded before a failure stay in the surface. A truncated file is
    // read as far as it goes and completed by libjpeg, which counts as success.
    bool ReadSurface(GSurface *surface) override;
    // Writes an 8-bit surface whose palette is a grey ramp (or which has no
    // palette) as greyscale, surfaces of 8 (by palette), 16, 24 and 32 bits
    // as colour, at libjpeg's default quality. The file is emptied first.
    bool WriteSurface(GSurface *surface) override;
};

class GdcJpegFactory : public GFilterFactory
{
public:
    bool CheckFileName(const char *name) override
    {
        return NameContains(name, ".jpeg") || NameContains(name, ".jpg");
    }
    bool CheckHeader(const std::uint8_t *head, std::size_t size) override;
    GFilter *NewFilter() override;
};
