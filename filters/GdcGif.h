// GIF: reads the first image of a file into an 8-bit surface and writes an
// 8-bit surface as a single-image GIF89a file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zul/core/GFilter.h"

class BytePipe;

class GdcGif : public GFilter
{
public:
    GdcGif();

    int GetCapabilities() override { return FILTER_CAP_READ | FILTER_CAP_WRITE; }
    // Reads the first image. Extensions are skipped; a local colour table
    // becomes the surface's palette in place of the global one. Once the
    // surface is created the result is true, however far the data decodes.
    bool ReadSurface(GSurface *surface) override;
    bool WriteSurface(GSurface *surface) override;

private:
    // The colour table of 2^(sizeBits + 1) entries at the file position, as a
    // 256-entry palette; null when memory runs out.
    std::unique_ptr<GdcPalette> ReadColourTable(int sizeBits);
    bool SkipExtension();
    bool ReadImage(std::unique_ptr<GdcPalette> palette);
    void DecodeImage(bool interlaced);
    // Stores the decoded row and moves to the next surface row; false once
    // the image has no rows left.
    bool OutputLine();
    void ReportProgress();

    bool CompressPixels(GSurface *surface, BytePipe &compressed);
    static std::vector<std::uint8_t> Header(GSurface *surface);
    bool WriteSubBlocks(BytePipe &compressed);

    GSurface *surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int row_ = 0;   // surface row of the row being decoded
    int pass_ = 0;  // interlace pass, 0 to 3
    bool interlaced_ = false;
    int rowCounter_ = 0;  // rows stored so far, for progress
    std::vector<std::uint8_t> line_;  // the row being decoded
};

class GdcGifFactory : public GFilterFactory
{
public:
    bool CheckFileName(const char *name) override { return NameContains(name, ".gif"); }
    bool CheckHeader(const std::uint8_t *head, std::size_t size) override;
    GFilter *NewFilter() override;
};
