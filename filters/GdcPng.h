// Portable Network Graphics: reads every standard PNG (all colour types and
// depths, Adam7 interlacing) and writes palette, grey and RGB files.
//
// What a read image becomes:
//   palette, 1 to 8 bits     8-bit surface of indices with the PLTE palette
//   grey, 1 to 8 bits        8-bit surface without palette, levels scaled to 0..255
//   grey, 16 bits            the same, from the high byte of each sample
//   RGB, 8 or 16 bits        24-bit surface (16-bit samples give their high byte)
//   grey + alpha, RGBA       32-bit surface, alpha kept in the top byte
// Transparency chunks (tRNS), gamma and colour profiles are not applied.
// Text chunks (tEXt) are read into Text and written from it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "filters/PngHeader.h"
#include "filters/PngUnfilter.h"
#include "zul/core/GFilter.h"

class GdcPng : public GFilter
{
public:
    GdcPng();

    // Keyword and text of each tEXt chunk, in file order (Latin-1 as stored).
    // A read collects them, wherever they stand; a write puts them before the
    // image data. Keywords are 1 to 79 bytes.
    std::vector<std::pair<std::string, std::string>> Text;
    // The zlib level (0 to 9) a write compresses at; -1: zlib's default (6).
    int CompressionLevel = -1;

    int GetCapabilities() override { return FILTER_CAP_READ | FILTER_CAP_WRITE; }
    // True when the whole image was decoded and IEND reached; rows decoded
    // before a failure stay in the surface. Chunk CRCs are not checked.
    bool ReadSurface(GSurface *surface) override;
    // Replaces the file's content with surface, every row unfiltered, in
    // IDAT chunks of 32768 bytes. Depths 8, 16, 24 and 32 are written.
    bool WriteSurface(GSurface *surface) override;

private:
    struct Reader;
    struct Writer;

    bool ReadHeader(std::uint32_t length);
    bool ReadPalette(std::uint32_t length);
    bool ReadText(std::uint32_t length);
    bool ReadImageData(Reader &reader, std::uint32_t length);
    void PlanImageData(Reader &reader);
    bool GatherImageData(Reader &reader, std::uint32_t length);
    // Inflates the gathered image data and stores its rows; false when the
    // stream is damaged.
    bool InflateGathered(Reader &reader);
    // Inflates a piece of the stream and stores its complete rows; false
    // when the stream is damaged.
    bool InflatePiece(Reader &reader, const std::uint8_t *data, std::size_t size);
    // Unfilters and stores every complete row of the inflated bytes.
    void ProcessRows(const std::uint8_t *data, std::size_t size);
    void StartPass(int index);
    void FillRows(int from);
    bool AllRowsStored() const { return PassIndex >= Header.Passes(); }
    // Rows of one 8-bit sample a pixel, not interlaced, are stored in the
    // surface as they are unfiltered.
    bool RowsAsStored() const { return Header.depth == 8 && Header.Channels() == 1 && !Header.interlace; }
    // Rows of 8-bit colour whose pixels lie side by side in the surface
    // (not spread by a pass) are unfiltered straight into it, reordered.
    bool RowsToBgr() const
    {
        return UNFILTER_TO_BGR && Header.depth == 8 &&
               (Header.colourType == PNG_RGB || Header.colourType == PNG_RGB_ALPHA) && Pass.dx == 1;
    }

    bool ChooseHeader(GSurface *surface);
    bool WritePalette(GSurface *surface);
    bool WriteText();
    bool WriteImageData(Writer &writer, GSurface *surface);
    bool Compress(Writer &writer, const std::uint8_t *data, std::size_t size, int flush);
    bool WriteChunk(std::uint32_t type, const void *data, std::uint32_t length);

    PngHeader Header;
    GSurface *Surface = nullptr;
    bool HeaderRead = false;
    int PassIndex = 0;  // pass being read (0 when not interlaced)
    PngPass Pass;
    int Row = 0;  // next row within the pass
    std::unique_ptr<std::uint8_t[]> Prior;    // the row above, unfiltered
    std::unique_ptr<std::uint8_t[]> Current;  // the row being unfiltered
    const std::uint8_t *PriorRow = nullptr;   // Prior, or the surface row above
    std::unique_ptr<std::uint8_t[]> Pending;  // a stored row split between inflate calls
    std::size_t PendingSize = 0;
};

class GdcPngFactory : public GFilterFactory
{
public:
    bool CheckFileName(const char *name) override { return NameContains(name, ".png"); }
    bool CheckHeader(const std::uint8_t *head, std::size_t size) override;
    GFilter *NewFilter() override;
};
