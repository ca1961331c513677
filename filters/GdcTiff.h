// TIFF images of 8 bits (grey or with a colour map) and 24-bit RGB, stored
// in strips, uncompressed or compressed with LZW or PackBits.
#pragma once

#include <cstdint>
#include <vector>

#include "filters/IFD.h"
#include "filters/Lzw.h"
#include "zul/core/GFilter.h"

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
    int BitsPerPixel() const;
    bool ReadImage(GSurface *surface);
    bool DecodeImage(GSurface &surface);
    bool CheckCompression(std::int64_t compression);
    bool AttachPalette(GSurface &surface) const;  // false when memory runs out
    void ReadStrips(GSurface &surface, std::int64_t compression);
    int ReadUncompressed(GSurface &surface, int row, int rows);
    int ReadLzw(GSurface &surface, int row, std::int64_t bytes);
    int ReadPackBits(GSurface &surface, int row, int rows, std::int64_t bytes);
    // The row's bytes go to the surface, or to a scratch row when it has none.
    std::uint8_t *RowTarget(GSurface &surface, int y);
    void FinishRow(std::uint8_t *row) const;

    int bits_ = 0;
    bool predictor_ = false;
    std::vector<std::uint8_t> scratch_;
};

class GdcTiffFactory : public GFilterFactory
{
public:
    bool CheckFileName(const char *name) override;
    GFilter *NewFilter() override;
};
