// TIFF images in strips: bilevel, greyscale and colour-mapped images of 1, 2,
// 4, 8 or 16 bits, and RGB of 8 or 16 bits a sample; uncompressed, LZW,
// PackBits or Deflate. Surfaces are 8-bit (16-bit samples give their high
// byte; 1-, 2- and 4-bit images their colour map or a grey ramp) or 24-bit.
#pragma once

#include <cstdint>
#include <vector>

#include "filters/IFD.h"
#include "filters/Lzw.h"
#include "filters/TiffLayout.h"
#include "zul/core/GFilter.h"

class TiffStrip;

class GdcTiff : public GFilter
{
public:
    GdcTiff();

    int GetCapabilities() override { return FILTER_CAP_READ; }
    // Reads the image of the first directory, in either byte order.
    bool ReadSurface(GSurface *surface) override;
    bool WriteSurface(GSurface *) override { return false; }

    std::vector<IFD> Directory;  // the first directory's entries, in file order
    Lzw Codec;
    int LineBytes = 0;  // bytes of one surface row being filled

private:
    bool ReadDirectory(std::uint32_t offset);
    const IFD *FindTag(int tag) const;
    // The layout of the samples; false, with the bits a pixel takes, when
    // it is not one this filter reads.
    bool ReadLayout(int &bits);
    bool ReadImage(GSurface *surface);
    bool DecodeImage(GSurface &surface);
    bool CheckCompression(std::int64_t compression);
    bool AttachPalette(GSurface &surface) const;  // false when memory runs out
    void ReadStrips(GSurface &surface, std::int64_t compression);
    // Fills the surface from the strip at the file position, from row on;
    // returns the row after the last one filled.
    int ReadStrip(GSurface &surface, TiffStrip &strip, int row, int rows, bool rowsFromData);
    // The row's bytes go to the surface, or to a scratch row when it has none.
    std::uint8_t *RowTarget(GSurface &surface, int y);

    TiffLayout layout_;
    std::int64_t storedBytes_ = 0;  // bytes of one row as stored
    std::vector<std::uint8_t> stored_;
    std::vector<std::uint8_t> scratch_;
};

class GdcTiffFactory : public GFilterFactory
{
public:
    bool CheckFileName(const char *name) override;
    bool CheckHeader(const std::uint8_t *head, std::size_t size) override;
    GFilter *NewFilter() override;
};
