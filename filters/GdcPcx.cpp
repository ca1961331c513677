#include "filters/GdcPcx.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "filters/ByteSource.h"

namespace
{

constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::uint8_t kVersion = 5;
constexpr std::uint8_t kRleEncoding = 1;
constexpr int kHeaderSize = 128;
constexpr int kHeaderFields = 70;
constexpr int kHeaderColours = 16;
constexpr int kPaletteColours = 256;
constexpr int kPaletteBytes = 3 * kPaletteColours;
constexpr std::uint8_t kPaletteMarker = 0x0C;
constexpr int kRunFlag = 0xC0;
constexpr int kLongestRun = 63;
// Two bytes of run give at most 63 bytes of image; a file shorter than the
// image at that ratio cannot hold it and is refused before anything is allocated.
constexpr std::int64_t kBestRatio = 32;
// The writer has no device to ask; 96 dots per inch is the desktop default.
constexpr int kDotsPerInch = 96;

int Le16(const std::uint8_t *p) { return p[0] | p[1] << 8; }

void PutLe16(std::uint8_t *p, int value)
{
    p[0] = std::uint8_t(value);
    p[1] = std::uint8_t(value >> 8);
}

// A run that reaches past the end of a line carries on into the next line,
// as some writers let runs cross lines.
struct Run
{
    std::uint8_t value = 0;
    int left = 0;
};

// Decodes one line of size bytes and keeps its first `keep` bytes (at most
// size) in line; the surplus is passed over without being stored, so a
// header's bytes per line costs only the file bytes that hold it. Past the
// end of the data the kept bytes are 0.
void DecodeLine(ByteSource &source, Run &run, std::uint8_t *line, int keep, int size)
{
    int done = 0;
    while (done < size)
    {
        if (run.left > 0)
        {
            int n = std::min(run.left, size - done);
            if (done < keep)
                std::memset(line + done, run.value, std::size_t(std::min(n, keep - done)));
            done += n;
            run.left -= n;
            continue;
        }
        std::uint8_t byte = 0;
        if (!source.Next(byte))
            break;
        if (byte > kRunFlag)
        {
            run.left = byte - kRunFlag;
            if (!source.Next(run.value))
                break;
        }
        else
        {
            if (done < keep)
                line[done] = byte;
            ++done;
        }
    }
    if (done < keep)
        std::memset(line + done, 0, std::size_t(keep - done));
}

// Whether the image's planes combine into palette indices of one byte.
bool IsIndexed(const GdcPcx::Header &header)
{
    int bits = header.bitsPerPlane;
    return header.planes > 0 && (bits == 1 || bits == 2 || bits == 4 || bits == 8) && header.Depth() <= 8;
}

bool IsRgb(const GdcPcx::Header &header) { return header.bitsPerPlane == 8 && header.planes == 3; }

// Images of up to 16 colours and of 256 colours carry a palette.
bool HasPalette(const GdcPcx::Header &header)
{
    return IsIndexed(header) && (header.Depth() <= 4 || header.Depth() == 8);
}

// Bytes of one plane's line that the width needs.
std::int64_t LineNeeds(const GdcPcx::Header &header, int width)
{
    return (std::int64_t(width) * header.bitsPerPlane + 7) / 8;
}

// Adds one plane of a line to a row of palette indices. Samples are packed
// most significant first (two 4-bit pixels a byte, high nibble first) and
// plane p gives bits p * bits upwards of the index.
void MergePlane(const std::uint8_t *line, int lineBytes, const GdcPcx::Header &header, int plane,
                std::uint8_t *row, int width)
{
    int bits = header.bitsPerPlane;
    int perByte = 8 / bits;
    int mask = (1 << bits) - 1;
    int count = int(std::min<std::int64_t>(width, std::int64_t(lineBytes) * perByte));
    for (int x = 0; x < count; ++x)
    {
        int shift = 8 - bits * (x % perByte + 1);
        row[x] |= std::uint8_t(((line[x / perByte] >> shift) & mask) << (plane * bits));
    }
}

// Planes red, green, blue become pixels of blue, green, red.
void MergeRgbPlane(const std::uint8_t *line, int lineBytes, int plane, std::uint8_t *row, int width)
{
    int count = std::min(width, lineBytes);
    for (int x = 0; x < count; ++x)
        row[3 * x + 2 - plane] = line[x];
}

// Appends the run-length code of one line.
void EncodeLine(const std::uint8_t *line, int size, std::vector<std::uint8_t> &out)
{
    int i = 0;
    while (i < size)
    {
        std::uint8_t value = line[i];
        int n = 1;
        while (n < kLongestRun && i + n < size && line[i + n] == value)
            ++n;
        // A single byte with both top bits set would read as a run code.
        if (n > 1 || value >= kRunFlag)
            out.push_back(std::uint8_t(kRunFlag | n));
        out.push_back(value);
        i += n;
    }
}

}  // namespace

GdcPcx::GdcPcx()
{
    Props.Set("Type", std::string("PCX"));
    Props.Set("Extension", std::string("PCX"));
}

bool GdcPcx::ReadHeader(Header &header)
{
    std::uint8_t raw[kHeaderFields];
    if (Read(raw, kHeaderFields) != kHeaderFields || raw[0] != kManufacturer)
        return false;
    header.bitsPerPlane = raw[3];
    header.xMin = Le16(raw + 4);
    header.yMin = Le16(raw + 6);
    header.xMax = Le16(raw + 8);
    header.yMax = Le16(raw + 10);
    header.hRes = Le16(raw + 12);
    header.vRes = Le16(raw + 14);
    std::memcpy(header.colourMap, raw + 16, sizeof header.colourMap);
    header.planes = raw[65];
    header.bytesPerLine = Le16(raw + 66);
    return true;
}

// The header's colour map serves images of up to 16 colours; 8-bit images
// keep their palette in the last 768 bytes of the file.
// Null when memory runs out.
GdcPalette *GdcPcx::ReadPalette(const Header &header)
{
    int depth = header.Depth();
    if (depth <= 4)
        return GdcPalette::New(1 << depth, header.colourMap);
    std::uint8_t table[kPaletteBytes] = {};
    std::memcpy(table, header.colourMap, sizeof header.colourMap);
    if (GetSize() >= kHeaderSize + kPaletteBytes && Seek(-kPaletteBytes, 2) >= 0)
        Read(table, kPaletteBytes);
    return GdcPalette::New(kPaletteColours, table);
}

bool GdcPcx::ReadSurface(GSurface *surface)
{
    Header header;
    if (!surface || !ReadHeader(header))
        return false;
    int width = header.Width();
    int height = header.Height();
    // Planes and depths that give neither palette indices nor red, green and
    // blue are refused: they have no image to show.
    if (width <= 0 || height <= 0 || !(IsIndexed(header) || IsRgb(header)))
        return false;
    std::int64_t imageBytes = std::int64_t(height) * header.planes * LineNeeds(header, width);
    if (imageBytes > std::max<std::int64_t>(GetSize() - kHeaderSize, 0) * kBestRatio)
        return false;

    GdcPalette *palette = HasPalette(header) ? ReadPalette(header) : nullptr;
    if (HasPalette(header) && !palette)
        return false;
    if (Seek(kHeaderSize) != kHeaderSize || !surface->Create(width, height, std::max(header.Depth(), 8), 0, false))
    {
        delete palette;
        return false;
    }
    if (palette)
        surface->Palette(palette, true);
    return ReadRows(*surface, header);
}

bool GdcPcx::ReadRows(GSurface &surface, const Header &header)
{
    int width = surface.X();
    std::size_t rowBytes = std::size_t(width) * std::size_t((surface.GetBits() + 7) / 8);
    std::vector<std::uint8_t> row(rowBytes);
    // Only the bytes the width needs are kept of each plane's line.
    const int keep = int(std::min<std::int64_t>(header.bytesPerLine, LineNeeds(header, width)));
    std::vector<std::uint8_t> line(static_cast<std::size_t>(keep));
    ByteSource source(*this);
    Run run;
    bool indexed = IsIndexed(header);
    for (int y = 0; y < surface.Y(); ++y)
    {
        std::fill(row.begin(), row.end(), 0);
        for (int plane = 0; plane < header.planes; ++plane)
        {
            DecodeLine(source, run, line.data(), keep, header.bytesPerLine);
            if (indexed)
                MergePlane(line.data(), keep, header, plane, row.data(), width);
            else
                MergeRgbPlane(line.data(), keep, plane, row.data(), width);
        }
        if (std::uint8_t *target = surface[y])
            std::memcpy(target, row.data(), rowBytes);
    }
    return true;
}

bool GdcPcx::WriteSurface(GSurface *surface)
{
    if (!surface)
        return false;
    int bits = surface->GetBits();
    GdcPalette *palette = surface->Palette();
    Header header;
    if (bits == 8)
    {
        int colours = palette ? palette->GetSize() : 0;
        if (colours == 2 || colours == 16)
            header.bitsPerPlane = 1;
        if (colours == 16)
            header.planes = 4;
    }
    else if (bits == 15 || bits == 16 || bits == 24 || bits == 32)
    {
        header.planes = 3;
    }
    else
    {
        return false;
    }
    header.xMax = surface->X() - 1;
    header.yMax = surface->Y() - 1;
    header.hRes = header.vRes = kDotsPerInch;
    for (int i = 0; bits == 8 && palette && i < std::min(palette->GetSize(), kHeaderColours); ++i)
    {
        const GdcRGB *entry = (*palette)[i];
        header.colourMap[3 * i] = entry->r;
        header.colourMap[3 * i + 1] = entry->g;
        header.colourMap[3 * i + 2] = entry->b;
    }
    std::int64_t bytesPerLine = (std::int64_t(surface->X()) * header.bitsPerPlane + 7) / 8;
    header.bytesPerLine = int((bytesPerLine + 1) & ~std::int64_t(1));
    // Sizes the 16-bit fields cannot hold would give a corrupt file.
    if (surface->X() <= 0 || surface->Y() <= 0 || header.xMax > 0xffff || header.yMax > 0xffff ||
        header.bytesPerLine > 0xffff)
        return false;

    SetSize(0);
    Seek(0);
    if (!WriteHeader(header) || !WriteRows(*surface, header))
        return false;
    return header.Depth() != 8 || WritePalette(palette);
}

bool GdcPcx::WriteHeader(const Header &header)
{
    std::uint8_t raw[kHeaderSize] = {};
    raw[0] = kManufacturer;
    raw[1] = kVersion;
    raw[2] = kRleEncoding;
    raw[3] = header.bitsPerPlane;
    PutLe16(raw + 4, header.xMin);
    PutLe16(raw + 6, header.yMin);
    PutLe16(raw + 8, header.xMax);
    PutLe16(raw + 10, header.yMax);
    PutLe16(raw + 12, header.hRes);
    PutLe16(raw + 14, header.vRes);
    std::memcpy(raw + 16, header.colourMap, sizeof header.colourMap);
    raw[65] = header.planes;
    PutLe16(raw + 66, header.bytesPerLine);
    PutLe16(raw + 68, 1);  // colour or monochrome palette
    return Write(raw, kHeaderSize) == kHeaderSize;
}

namespace
{

// Fills one plane of a line from a surface row, by the file's layout.
void FillPlane(const std::uint8_t *row, int width, int bits, const GdcPcx::Header &header, int plane,
               std::uint8_t *line)
{
    for (int x = 0; x < width; ++x)
    {
        switch (bits)
        {
            case 8:
                if (header.bitsPerPlane == 1)
                    line[x >> 3] |= std::uint8_t(((row[x] >> plane) & 1) << (7 - (x & 7)));
                else
                    line[x] = row[x];
                break;
            case 15:
            case 16:
            {
                int v = row[2 * x] | row[2 * x + 1] << 8;
                int red = bits == 16 ? (v >> 11) << 3 : ((v >> 10) & 0x1f) << 3;
                int green = bits == 16 ? ((v >> 5) & 0x3f) << 2 : ((v >> 5) & 0x1f) << 3;
                int blue = (v & 0x1f) << 3;
                line[x] = std::uint8_t(plane == 0 ? red : plane == 1 ? green : blue);
                break;
            }
            // Red, green, blue planes from blue, green, red (, alpha) pixels.
            case 24: line[x] = row[3 * x + 2 - plane]; break;
            case 32: line[x] = row[4 * x + 2 - plane]; break;
        }
    }
}

}  // namespace

bool GdcPcx::WriteRows(GSurface &surface, const Header &header)
{
    int bits = surface.GetBits();
    std::vector<std::uint8_t> line(std::size_t(header.bytesPerLine));
    std::vector<std::uint8_t> encoded;
    for (int y = 0; y < surface.Y(); ++y)
    {
        const std::uint8_t *row = surface[y];
        encoded.clear();
        for (int plane = 0; plane < header.planes; ++plane)
        {
            std::fill(line.begin(), line.end(), 0);
            if (row)
                FillPlane(row, surface.X(), bits, header, plane, line.data());
            EncodeLine(line.data(), header.bytesPerLine, encoded);
        }
        if (Write(encoded.data(), std::int64_t(encoded.size())) != std::int64_t(encoded.size()))
            return false;
    }
    return true;
}

// Readers take the last 768 bytes as the palette, so all 256 entries are
// written; an 8-bit surface without a palette shows grey levels.
bool GdcPcx::WritePalette(const GdcPalette *palette)
{
    std::uint8_t raw[1 + kPaletteBytes] = {kPaletteMarker};
    for (int i = 0; i < kPaletteColours; ++i)
    {
        std::uint8_t *rgb = raw + 1 + 3 * i;
        if (!palette)
            rgb[0] = rgb[1] = rgb[2] = std::uint8_t(i);
        else if (const GdcRGB *entry = (*palette)[i])
        {
            rgb[0] = entry->r;
            rgb[1] = entry->g;
            rgb[2] = entry->b;
        }
    }
    return Write(raw, sizeof raw) == std::int64_t(sizeof raw);
}

bool GdcPcxFactory::CheckFileName(const char *name) { return NameContains(name, ".pcx"); }

// The maker's byte, a known version and a known encoding.
bool GdcPcxFactory::CheckHeader(const std::uint8_t *head, std::size_t size)
{
    return size >= 3 && head[0] == kManufacturer && head[1] <= kVersion && head[2] <= kRleEncoding;
}

GFilter *GdcPcxFactory::NewFilter() { return new (std::nothrow) GdcPcx; }
