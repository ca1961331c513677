#include "filters/GdcTga.h"

#include <algorithm>
#include <cstdint>
#include <new>


namespace
{

constexpr std::uint8_t kTrueColour = 2;
constexpr int kHeaderSize = 18;
// Image descriptor bit 5: the first row of the file is the top row.
// Without it (the common case) the file starts at the bottom row.
constexpr std::uint8_t kTopOrigin = 0x20;
constexpr int kMeterStep = 10;
// A file cut short still shows what it holds, but one holding less than a
// sixteenth of its pixels has a false header, refused before allocating.
constexpr std::int64_t kMostMissing = 16;

bool IsTrueColourDepth(int depth) { return depth == 16 || depth == 24 || depth == 32; }

// 16-bit files hold 1-5-5-5 (attribute, red, green, blue); our 16-bit
// surfaces are 5-6-5, green widened so its largest value stays the largest.
void Convert1555To565(std::uint8_t *row, int width)
{
    for (int x = 0; x < width; ++x)
    {
        int v = row[2 * x] | row[2 * x + 1] << 8;
        int red = (v >> 10) & 0x1f;
        int green = (v >> 5) & 0x1f;
        int blue = v & 0x1f;
        int packed = red << 11 | ((green << 1) | (green >> 4)) << 5 | blue;
        row[2 * x] = std::uint8_t(packed);
        row[2 * x + 1] = std::uint8_t(packed >> 8);
    }
}

}  // namespace

GdcTga::GdcTga()
{
    Props.Set("Type", std::string("Targa"));
    Props.Set("Extension", std::string("TGA"));
}

bool GdcTga::ReadSurface(GSurface *surface)
{
    if (!surface)
        return false;
    std::uint8_t idLength = 0, mapType = 0, imageType = 0, mapEntryBits = 0, depth = 0, descriptor = 0;
    std::uint16_t mapFirst = 0, mapLength = 0, xOrigin = 0, yOrigin = 0, width = 0, height = 0;
    SwapBytes = 0;
    *this >> idLength >> mapType >> imageType >> mapFirst >> mapLength >> mapEntryBits >> xOrigin >> yOrigin >>
        width >> height >> depth >> descriptor;
    // Colour-mapped, black and white and run-length encoded images are not read.
    if (imageType != kTrueColour || !IsTrueColourDepth(depth))
        return false;

    std::int64_t pixels = kHeaderSize + idLength;
    if (mapType != 0)
        pixels += std::int64_t(mapLength) * ((mapEntryBits + 7) / 8);
    std::int64_t imageBytes = std::int64_t(width) * height * (depth / 8);
    if (imageBytes > std::max<std::int64_t>(GetSize() - pixels, 0) * kMostMissing)
        return false;
    if (Seek(pixels) != pixels || !surface->Create(width, height, depth, 0, false))
        return false;
    ReadRows(*surface, depth, (descriptor & kTopOrigin) != 0);
    return true;
}

// A file that ends early leaves the rows after its end as created.
void GdcTga::ReadRows(GSurface &surface, int depth, bool topDown)
{
    int height = surface.Y();
    std::int64_t rowBytes = std::int64_t(depth / 8) * surface.X();
    if (Meter)
    {
        Meter->SetUnits("Scanlines");
        Meter->SetLimits(0, height - 1);
    }
    for (int y = 0; y < height; ++y)
    {
        std::uint8_t *row = surface[topDown ? y : height - 1 - y];
        if (!row)
        {
            Seek(rowBytes, 1);
            continue;
        }
        if (Read(row, rowBytes) != rowBytes)
            break;
        if (depth == 16)
            Convert1555To565(row, surface.X());
        if (Meter && y % kMeterStep == 0)
            Meter->SetValue(y);
    }
}

bool GdcTgaFactory::CheckFileName(const char *name) { return NameContains(name, ".tga"); }

// The format has no signature: the header's fields must describe an image
// the filter reads (uncompressed true colour of a known depth).
bool GdcTgaFactory::CheckHeader(const std::uint8_t *head, std::size_t size)
{
    return size >= std::size_t(kHeaderSize) && head[1] <= 1 && head[2] == kTrueColour && IsTrueColourDepth(head[16]);
}

GFilter *GdcTgaFactory::NewFilter() { return new (std::nothrow) GdcTga; }
