#include "filters/GdcTiff.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "filters/ByteSource.h"
#include "zul/core/BytePipe.h"

namespace
{

enum Tag
{
    kImageWidth = 256,
    kImageLength = 257,
    kBitsPerSample = 258,
    kCompression = 259,
    kStripOffsets = 273,
    kRowsPerStrip = 278,
    kStripByteCounts = 279,
    kPredictor = 317,
    kColorMap = 320,
};

enum Compression : std::int64_t
{
    kNone = 1,
    kModifiedHuffman = 2,
    kLzw = 5,
    kPackBits = 32773,
};

constexpr std::uint16_t kBigEndianMark = 0x4D4D;  // "MM"
constexpr std::uint16_t kVersion = 42;
constexpr int kEntrySize = 12;
constexpr std::int64_t kHorizontalDifferencing = 2;

// How many image bytes a byte of the file can stand for: a PackBits run of
// two bytes gives 128; an LZW code of at least 9 bits gives under 4096.
// Uncompressed strips may be cut short, but a file holding less than a
// sixteenth of its image has a false header. Such files are refused before
// anything is allocated.
std::int64_t MostImagePerByte(std::int64_t compression)
{
    switch (compression)
    {
        case kLzw: return 4096;
        case kPackBits: return 64;
        default: return 16;
    }
}

// PackBits codes may run across rows: libtiff decodes a strip as one stream.
struct PackBitsState
{
    int literal = 0;  // literal bytes still to copy
    int run = 0;      // repeats still to emit
    std::uint8_t value = 0;
};

// Fills one row from the stream; past the end of the data the row keeps what it had.
void DecodePackBitsRow(ByteSource &source, PackBitsState &state, std::uint8_t *row, int size)
{
    int done = 0;
    while (done < size)
    {
        if (state.literal > 0)
        {
            int n = int(source.Take(row + done, std::min(state.literal, size - done)));
            if (n == 0)
                return;
            done += n;
            state.literal -= n;
            continue;
        }
        if (state.run > 0)
        {
            int n = std::min(state.run, size - done);
            std::memset(row + done, state.value, std::size_t(n));
            done += n;
            state.run -= n;
            continue;
        }
        std::uint8_t code = 0;
        if (!source.Next(code))
            return;
        int n = std::int8_t(code);
        if (n >= 0)
            state.literal = n + 1;
        else if (n != -128 && source.Next(state.value))
            state.run = 1 - n;
    }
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

// One sample per pixel gives its bits; three 8-bit samples give 24. Any
// other layout reads as 1 bit and is refused with that number.
int GdcTiff::BitsPerPixel() const
{
    const IFD *bits = FindTag(kBitsPerSample);
    if (!bits)
        return 1;
    if (bits->Count == 1)
        return int(std::clamp<std::int64_t>(bits->GetValue(), 0, INT_MAX));
    if (bits->Count == 3 && bits->FieldType == IFD::SHORT && bits->GetArrayValue(0) == 8 &&
        bits->GetArrayValue(1) == 8 && bits->GetArrayValue(2) == 8)
        return 24;
    return 1;
}

bool GdcTiff::CheckCompression(std::int64_t compression)
{
    if (compression == kModifiedHuffman)
    {
        Props.Set("Error", std::string("This image uses a modified huffman compression,\r\n"
                                       "Image does not support this.\r\n"));
        return false;
    }
    if (compression != kNone && compression != kLzw && compression != kPackBits)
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
    bits_ = BitsPerPixel();
    if (bits_ != 8 && bits_ != 24)
    {
        Props.Set("Error", "Image currently doesn't support " + std::to_string(bits_) + " bit TIFF files");
        return false;
    }
    std::int64_t method = compression->GetValue();
    if (!CheckCompression(method))
        return false;
    std::int64_t x = width->GetValue(), y = height->GetValue();
    bool fits = x > 0 && y > 0 && x <= INT_MAX && y <= INT_MAX && x * y <= GSurface::MaxPixels &&
                x * y * (bits_ / 8) <= GetSize() * MostImagePerByte(method);
    if (!fits || !surface.Create(int(x), int(y), bits_, 0, false))
        return false;
    if (!AttachPalette(surface))
        return false;
    const IFD *predictor = FindTag(kPredictor);
    predictor_ = predictor && predictor->GetValue() == kHorizontalDifferencing;
    LineBytes = bits_ / 8 * surface.X();
    ReadStrips(surface, method);
    return true;
}

// Colour map values are 16 bits; the palette takes their high bytes.
bool GdcTiff::AttachPalette(GSurface &surface) const
{
    const IFD *map = FindTag(kColorMap);
    if (!map || map->FieldType != IFD::SHORT)
        return true;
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
    std::int64_t budget = 2 * fileSize + std::int64_t(LineBytes) * surface.Y();
    // A count whose values are not in the file has no strips.
    std::int64_t strips = std::min<std::int64_t>(offsets.Count, offsets.DataSize() / std::max(offsets.TypeSize(), 1));
    int row = 0;
    for (std::int64_t strip = 0; row < surface.Y() && strip < strips; ++strip)
    {
        std::int64_t offset = offsets.GetArrayValue(strip);
        std::int64_t bytes = std::clamp<std::int64_t>(counts.GetArrayValue(strip), 0,
                                                      std::max<std::int64_t>(fileSize - offset, 0));
        int rows = int(std::clamp<std::int64_t>(rowsPerStrip, 0, surface.Y() - row));
        budget -= std::max({bytes, std::int64_t(rows) * LineBytes, std::int64_t(1)});
        if (budget < 0)
            break;
        if (offset >= fileSize || Seek(offset) != offset)
        {
            row += compression == kLzw ? 0 : rows;
            continue;
        }
        if (compression == kNone)
            row = ReadUncompressed(surface, row, rows);
        else if (compression == kLzw)
            row = ReadLzw(surface, row, bytes);
        else
            row = ReadPackBits(surface, row, rows, bytes);
    }
}

int GdcTiff::ReadUncompressed(GSurface &surface, int row, int rows)
{
    for (int end = row + rows; row < end; ++row)
    {
        std::uint8_t *target = RowTarget(surface, row);
        if (Read(target, LineBytes) != LineBytes)
            return end;
        FinishRow(target);
    }
    return row;
}

// The decoded data, not the rows per strip, sets how many rows a strip fills.
int GdcTiff::ReadLzw(GSurface &surface, int row, std::int64_t bytes)
{
    BytePipe pipe;
    Codec.SetBufferSize(bytes);
    // A damaged strip must not decode to more than the rows it can still fill.
    Codec.SetOutputLimit(std::int64_t(surface.Y() - row) * LineBytes);
    if (!Codec.Decompress(&pipe, nullptr, this))
        return row;
    for (; row < surface.Y() && pipe.Sizeof() >= LineBytes; ++row)
    {
        std::uint8_t *target = RowTarget(surface, row);
        pipe.Pop(target, LineBytes);
        FinishRow(target);
    }
    return row;
}

int GdcTiff::ReadPackBits(GSurface &surface, int row, int rows, std::int64_t bytes)
{
    ByteSource source(*this, bytes);
    PackBitsState state;
    for (int end = row + rows; row < end; ++row)
    {
        std::uint8_t *target = RowTarget(surface, row);
        DecodePackBitsRow(source, state, target, LineBytes);
        FinishRow(target);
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

// Undoes horizontal differencing, then turns red, green, blue into the
// surface's blue, green, red.
void GdcTiff::FinishRow(std::uint8_t *row) const
{
    int step = bits_ / 8;
    if (predictor_)
    {
        for (int i = step; i < LineBytes; ++i)
            row[i] = std::uint8_t(row[i] + row[i - step]);
    }
    if (bits_ == 24)
    {
        for (int i = 0; i + 2 < LineBytes; i += 3)
            std::swap(row[i], row[i + 2]);
    }
}

bool GdcTiffFactory::CheckFileName(const char *name)
{
    return NameContains(name, ".tiff") || NameContains(name, ".tif");
}

GFilter *GdcTiffFactory::NewFilter() { return new (std::nothrow) GdcTiff; }
