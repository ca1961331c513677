#include "filters/GdcTiff.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "filters/TiffStrip.h"

namespace
{

enum Tag
{
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kPhotometric = 262,
    kStripOffsets = 273,
    kSamplesPerPixel = 277,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kPredictor = 317,
    kColorMap = 320,
};

constexpr std::uint16_t kBigEndianMark = 0x4D4D;  // "MM"
constexpr std::uint16_t kVersion = 42;
constexpr int kEntrySize = 12;
constexpr std::int64_t kHorizontalDifferencing = 2;
constexpr std::int64_t kWhiteIsZero = 0;
constexpr std::int64_t kMostSamples = 64;

// Black to white over the levels of bits, or white to black.
GdcPalette *GreyRamp(int bits, bool whiteIsZero)
{
    const int size = 1 << bits;
    std::vector<std::uint8_t> rgb(std::size_t(size) * 3);
    for (int i = 0; i < size; ++i)
    {
        const int level = 255 * (whiteIsZero ? size - 1 - i : i) / (size - 1);
        rgb[3 * i] = rgb[3 * i + 1] = rgb[3 * i + 2] = std::uint8_t(level);
    }
    return GdcPalette::New(size, rgb.data());
}

}  // namespace

GdcTiff::GdcTiff()
{
    Props.Set("Type", std::string("TIFF"));
    Props.Set("Extension", std::string("TIF,TIFF"));
}

bool GdcTiff::ReadSurface(GSurface *surface)
{
    if (!surface)
        return false;
    std::uint16_t order = 0, version = 0;
    std::uint32_t offset = 0;
    SwapBytes = 0;
    *this >> order;
    if (order == kBigEndianMark)
        SwapBytes = 1;
    *this >> version;
    if (version != kVersion)
        return false;
    *this >> offset;
    if (Eof() || offset == 0 || !ReadDirectory(offset))
        return false;
    return ReadImage(surface);
}

// Only the first directory is read, so a chain of directories that loops
// is never followed.
bool GdcTiff::ReadDirectory(std::uint32_t offset)
{
    std::uint16_t count = 0;
    if (Seek(offset) != offset)
        return false;
    *this >> count;
    if (Eof())
        return false;
    std::int64_t entries = std::min<std::int64_t>(count, (GetSize() - offset - 2) / kEntrySize);
    std::int64_t budget = GetSize();  // the values of one directory never need more than the file
    Directory.clear();
    Directory.reserve(std::size_t(std::max<std::int64_t>(entries, 0)));
    for (std::int64_t i = 0; i < entries; ++i)
    {
        IFD entry;
        if (!entry.Read(*this, budget))
            break;
        Directory.push_back(std::move(entry));
    }
    return true;
}

const IFD *GdcTiff::FindTag(int tag) const
{
    for (const IFD &entry : Directory)
    {
        if (entry.Tag == tag)
            return &entry;
    }
    return nullptr;
}

// Every sample must have the same number of bits. Without BitsPerSample a
// sample has 1 bit; without SamplesPerPixel there is one sample for each
// BitsPerSample value.
bool GdcTiff::ReadLayout(int &bits)
{
    const IFD *sampleBits = FindTag(kBitsPerSample);
    const IFD *samples = FindTag(kSamplesPerPixel);
    std::int64_t count = samples ? samples->GetValue() : sampleBits ? std::max<std::int64_t>(sampleBits->Count, 1) : 1;
    count = std::clamp<std::int64_t>(count, 1, kMostSamples);
    bool same = true;
    std::int64_t total = 0, first = sampleBits ? sampleBits->GetArrayValue(0) : 1;
    for (std::int64_t i = 0; i < count; ++i)
    {
        const std::int64_t value = !sampleBits ? 1 : sampleBits->Count == 1 ? first : sampleBits->GetArrayValue(i);
        same = same && value == first;
        total += value;
    }
    bits = int(std::clamp<std::int64_t>(total, 0, INT_MAX));
    layout_.samples = int(count);
    layout_.sampleBits = int(std::clamp<std::int64_t>(first, 0, 64));
    layout_.bigEndian = SwapBytes != 0;
    const IFD *predictor = FindTag(kPredictor);
    layout_.predictor = predictor && predictor->GetValue() == kHorizontalDifferencing;
    return same && layout_.Supported();
}

bool GdcTiff::CheckCompression(std::int64_t compression)
{
    if (compression == TiffStrip::ModifiedHuffman)
    {
        Props.Set("Error", std::string("This image uses a modified huffman compression,\r\n"
                                       "Image does not support this.\r\n"));
        return false;
    }
    if (!TiffStrip::Supported(compression))
    {
        Props.Set("Error", "This image uses an unknown compression method: " + std::to_string(compression));
        return false;
    }
    return true;
}

// The file position is kept whatever the outcome.
bool GdcTiff::ReadImage(GSurface *surface)
{
    std::int64_t start = GetPosition();
    bool ok = surface && DecodeImage(*surface);
    Seek(start);
    return ok;
}

bool GdcTiff::DecodeImage(GSurface &surface)
{
    const IFD *width = FindTag(kImageWidth);
    const IFD *height = FindTag(kImageLength);
    const IFD *compression = FindTag(kCompression);
    if (!width || !height || !compression || !FindTag(kRowsPerStrip) || !FindTag(kStripOffsets) ||
        !FindTag(kStripByteCounts))
        return false;
    int bits = 0;
    if (!ReadLayout(bits))
    {
        Props.Set("Error", "Image currently doesn't support " + std::to_string(bits) + " bit TIFF files");
        return false;
    }
    std::int64_t method = compression->GetValue();
    if (!CheckCompression(method))
        return false;
    std::int64_t x = width->GetValue(), y = height->GetValue();
    bool fits = x > 0 && y > 0 && x <= INT_MAX && y <= INT_MAX && x * y <= GSurface::MaxPixels &&
                layout_.StoredRowBytes(x) * y <= GetSize() * TiffStrip::MostBytesPerByte(method);
    if (!fits || !surface.Create(int(x), int(y), layout_.SurfaceBits(), 0, false))
        return false;
    if (!AttachPalette(surface))
        return false;
    LineBytes = layout_.SurfaceBits() / 8 * surface.X();
    storedBytes_ = layout_.StoredRowBytes(x);
    if (!layout_.Direct())
        stored_.resize(std::size_t(storedBytes_));
    ReadStrips(surface, method);
    return true;
}

// Colour map values are 16 bits; the palette takes their high bytes.
bool GdcTiff::AttachPalette(GSurface &surface) const
{
    const IFD *map = FindTag(kColorMap);
    if (!map || map->FieldType != IFD::SHORT)
    {
        // Indices of fewer than 8 bits need the levels they stand for.
        const IFD *photometric = FindTag(kPhotometric);
        if (layout_.sampleBits >= 8)
            return true;
        GdcPalette *ramp = GreyRamp(layout_.sampleBits, photometric && photometric->GetValue() == kWhiteIsZero);
        surface.Palette(ramp, true);
        return ramp != nullptr;
    }
    std::int64_t n = map->Count / 3;
    int size = int(std::min<std::int64_t>(n, GdcPalette::MaxSize));
    std::vector<std::uint8_t> rgb(std::size_t(size) * 3);
    for (int i = 0; i < size; ++i)
    {
        rgb[3 * i] = std::uint8_t(map->GetArrayValue(i) >> 8);
        rgb[3 * i + 1] = std::uint8_t(map->GetArrayValue(n + i) >> 8);
        rgb[3 * i + 2] = std::uint8_t(map->GetArrayValue(2 * n + i) >> 8);
    }
    GdcPalette *palette = GdcPalette::New(size, rgb.data());
    surface.Palette(palette, true);
    return palette != nullptr;
}

// Strips that end early, or lie outside the file, leave their rows as created.
void GdcTiff::ReadStrips(GSurface &surface, std::int64_t compression)
{
    const IFD &offsets = *FindTag(kStripOffsets);
    const IFD &counts = *FindTag(kStripByteCounts);
    std::int64_t rowsPerStrip = FindTag(kRowsPerStrip)->GetValue();
    std::int64_t fileSize = GetSize();
    // Strips may share their data, but many strips that each read the whole
    // file and give no rows would take quadratic time: the bytes read stay
    // within the file twice over plus the image itself.
    std::int64_t budget = 2 * fileSize + storedBytes_ * surface.Y();
    // A count whose values are not in the file has no strips.
    std::int64_t strips = std::min<std::int64_t>(offsets.Count, offsets.DataSize() / std::max(offsets.TypeSize(), 1));
    // LZW strips fill as many rows as their data holds.
    const bool rowsFromData = compression == TiffStrip::Lzw;
    TiffStrip strip(*this, Codec, compression);
    int row = 0;
    for (std::int64_t i = 0; row < surface.Y() && i < strips; ++i)
    {
        std::int64_t offset = offsets.GetArrayValue(i);
        std::int64_t bytes = std::clamp<std::int64_t>(counts.GetArrayValue(i), 0,
                                                      std::max<std::int64_t>(fileSize - offset, 0));
        int rows = int(std::clamp<std::int64_t>(rowsPerStrip, 0, surface.Y() - row));
        budget -= std::max({bytes, rows * storedBytes_, std::int64_t(1)});
        if (budget < 0)
            break;
        if (offset >= fileSize || Seek(offset) != offset)
        {
            row += rowsFromData ? 0 : rows;
            continue;
        }
        strip.Begin(bytes, rows * storedBytes_);
        row = ReadStrip(surface, strip, row, rowsFromData ? surface.Y() - row : rows, rowsFromData);
    }
}

// A row the data ends in keeps the bytes it got. Strips whose data sets
// their rows then end there, so the next strip starts on that row.
int GdcTiff::ReadStrip(GSurface &surface, TiffStrip &strip, int row, int rows, bool rowsFromData)
{
    for (int end = row + rows; row < end; ++row)
    {
        std::uint8_t *target = RowTarget(surface, row);
        std::uint8_t *bytes = layout_.Direct() ? target : stored_.data();
        const std::int64_t got = strip.Fill(bytes, storedBytes_);
        if (got < storedBytes_ && !layout_.Direct())
            std::memset(bytes + got, 0, std::size_t(storedBytes_ - got));
        if (got > 0)
            layout_.ToSurface(bytes, target, surface.X());
        if (got < storedBytes_)
            return rowsFromData ? row : end;
    }
    return row;
}

std::uint8_t *GdcTiff::RowTarget(GSurface &surface, int y)
{
    if (std::uint8_t *row = surface[y])
        return row;
    scratch_.resize(std::size_t(LineBytes));
    return scratch_.data();
}

bool GdcTiffFactory::CheckFileName(const char *name)
{
    return NameContains(name, ".tiff") || NameContains(name, ".tif");
}

bool GdcTiffFactory::CheckHeader(const std::uint8_t *head, std::size_t size)
{
    return size >= 4 && (std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0);
}

GFilter *GdcTiffFactory::NewFilter() { return new (std::nothrow) GdcTiff; }
