#include "filters/GdcGif.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "filters/GifLzw.h"
#include "filters/Lzw.h"
#include "zul/core/BytePipe.h"

namespace {

constexpr std::uint8_t ImageSeparator = 0x2C;
constexpr std::uint8_t Trailer = 0x3B;
constexpr int MaxCodes = 4096;
constexpr int MaxCodeWidth = 12;

// A code of w bits stands for at most 2^w pixels, so one byte of LZW data
// yields at most 8 * 4096 / 12 pixels. A size field that claims more than the
// rest of the file could hold is refused before anything is allocated.
constexpr std::int64_t MaxPixelsPerByte = 8 * MaxCodes / MaxCodeWidth + 1;

// Interlaced rows come in four passes: the first row and the row step of each.
constexpr int PassStart[4] = {0, 4, 2, 1};
constexpr int PassStep[4] = {8, 8, 4, 2};

std::uint16_t Le16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

void PutLe16(std::vector<std::uint8_t> &out, int value)
{
    out.push_back(std::uint8_t(value & 0xff));
    out.push_back(std::uint8_t((value >> 8) & 0xff));
}

}  // namespace

GdcGif::GdcGif()
{
    Props.Set("Type", std::string("Graphics Interchange Format"));
    Props.Set("Extension", std::string("GIF"));
}

bool GdcGifFactory::CheckHeader(const std::uint8_t *head, std::size_t size)
{
    return size >= 6 && std::memcmp(head, "GIF8", 4) == 0 && (head[4] == '7' || head[4] == '9') && head[5] == 'a';
}

GFilter *GdcGifFactory::NewFilter()
{
    return new (std::nothrow) GdcGif;
}

bool GdcGif::ReadSurface(GSurface *surface)
{
    surface_ = surface;
    if (!surface_ || !Open())
        return false;
    if (!FindHeader(0, "GIF8?a", this))
        return false;
    std::uint8_t screen[7];  // width, height, flags, background, aspect ratio
    if (Read(screen, sizeof screen) != sizeof screen)
        return false;
    std::unique_ptr<GdcPalette> palette;
    if ((screen[4] & 0x80) && !(palette = ReadColourTable(screen[4] & 7)))
        return false;
    for (;;) {
        std::uint8_t introducer = 0;
        if (Read(&introducer, 1) != 1)
            return false;
        if (introducer == ImageSeparator)
            return ReadImage(std::move(palette));
        if (!SkipExtension())
            return false;
    }
}

std::unique_ptr<GdcPalette> GdcGif::ReadColourTable(int sizeBits)
{
    // Entries beyond the file's table stay white.
    std::uint8_t rgb[3 * GdcPalette::MaxSize];
    std::memset(rgb, 0xff, sizeof rgb);
    Read(rgb, 3 * (std::int64_t(2) << sizeBits));
    return std::unique_ptr<GdcPalette>(GdcPalette::New(GdcPalette::MaxSize, rgb));
}

bool GdcGif::SkipExtension()
{
    std::uint8_t label = 0;
    if (Read(&label, 1) != 1)
        return false;
    std::uint8_t block[255];
    for (;;) {
        std::uint8_t count = 0;
        if (Read(&count, 1) != 1)
            return false;
        if (count == 0)
            return true;
        if (Read(block, count) != count)
            return false;
    }
}

bool GdcGif::ReadImage(std::unique_ptr<GdcPalette> palette)
{
    std::uint8_t descriptor[9];  // left, top, width, height, flags
    if (Read(descriptor, sizeof descriptor) != sizeof descriptor)
        return false;
    width_ = Le16(descriptor + 4);
    height_ = Le16(descriptor + 6);
    const std::uint8_t flags = descriptor[8];
    // A local colour table is the image's own palette and replaces the global one.
    if ((flags & 0x80) && !(palette = ReadColourTable(flags & 7)))
        return false;
    const std::int64_t rest = GetSize() - GetPosition();
    if (std::int64_t(width_) * height_ > rest * MaxPixelsPerByte + width_)
        return false;
    if (!surface_->Create(width_, height_, 8, 0, false))
        return false;
    surface_->Palette(palette.release(), true);
    if (Meter) {
        Meter->SetUnits("scanlines");
        Meter->SetLimits(0, height_ - 1);
    }
    DecodeImage((flags & 0x40) != 0);
    return true;
}

void GdcGif::DecodeImage(bool interlaced)
{
    row_ = 0;
    pass_ = 0;
    interlaced_ = interlaced;
    rowCounter_ = 0;
    std::uint8_t codeSize = 0;
    if (Read(&codeSize, 1) != 1 || codeSize < 2 || codeSize > 9)
        return;
    line_.assign(std::size_t(width_), 0);
    GifLzw codes(*this, codeSize);
    for (;;) {
        const std::int64_t got = codes.Read(line_.data(), width_);
        if (got == width_) {
            if (!OutputLine())
                return;
            continue;
        }
        // The end code in the middle of a row stores that row; its tail
        // keeps the pixels of the row decoded before it. Data that runs out
        // or is damaged inside a row drops the row.
        if (got > 0 && codes.EndCodeSeen())
            OutputLine();
        return;
    }
}

bool GdcGif::OutputLine()
{
    if (std::uint8_t *pixels = (*surface_)[row_])
        std::memcpy(pixels, line_.data(), line_.size());
    if (!interlaced_) {
        ++row_;
    } else {
        row_ += PassStep[pass_];
        // Passes that have no row in a short image are skipped.
        while (row_ >= height_ && pass_ < 3) {
            ++pass_;
            row_ = PassStart[pass_];
        }
    }
    ReportProgress();
    return row_ < height_;
}

void GdcGif::ReportProgress()
{
    if (Meter) {
        const std::int64_t shown = std::int64_t(Meter->CurrentValue()) * 100 / height_;
        const std::int64_t done = std::int64_t(rowCounter_) * 100 / height_;
        if (std::llabs(shown - done) > 5)
            Meter->SetValue(rowCounter_);
    }
    ++rowCounter_;
}

bool GdcGif::WriteSurface(GSurface *surface)
{
    if (!surface)
        return false;
    const int bits = surface->GetBits();
    if (bits > 8) {
        Props.Set("errormsg", std::string("The GIF format only supports 1 to 8 bit graphics."));
        return false;
    }
    // Surfaces have no depth below 8 bits; an empty one (0 bits) has nothing
    // to write, and the format holds no side longer than 65535.
    if (bits != 8 || surface->X() > 0xffff || surface->Y() > 0xffff)
        return false;
    BytePipe compressed;
    if (!CompressPixels(surface, compressed))
        return false;
    SwapBytes = 0;
    if (!SetSize(0) || Seek(0, 0) != 0)
        return false;
    std::vector<std::uint8_t> head = Header(surface);
    if (Write(head.data(), std::int64_t(head.size())) != std::int64_t(head.size()))
        return false;
    return WriteSubBlocks(compressed);
}

bool GdcGif::CompressPixels(GSurface *surface, BytePipe &compressed)
{
    BytePipe pixels;
    for (int y = 0; y < surface->Y(); ++y) {
        const std::uint8_t *row = (*surface)[y];
        if (row && !pixels.Push(row, surface->X()))
            return false;
    }
    Lzw lzw;
    lzw.Meter = Meter;
    return lzw.Compress(&compressed, &pixels);
}

std::vector<std::uint8_t> GdcGif::Header(GSurface *surface)
{
    const int bits = surface->GetBits();
    const GdcPalette *palette = surface->Palette();
    std::vector<std::uint8_t> head = {'G', 'I', 'F', '8', '9', 'a'};
    PutLe16(head, surface->X());
    PutLe16(head, surface->Y());
    head.push_back(std::uint8_t((bits - 1) | (bits - 1) << 4 | (palette ? 0x80 : 0)));
    head.push_back(0);  // background colour index
    head.push_back(0);  // pixel aspect ratio
    if (palette) {
        for (int i = 0; i < 1 << bits; ++i) {
            const GdcRGB *entry = (*palette)[i];
            head.push_back(entry ? entry->r : std::uint8_t(i));
            head.push_back(entry ? entry->g : std::uint8_t(i));
            head.push_back(entry ? entry->b : std::uint8_t(i));
        }
    }
    head.push_back(ImageSeparator);
    PutLe16(head, 0);  // left
    PutLe16(head, 0);  // top
    PutLe16(head, surface->X());
    PutLe16(head, surface->Y());
    head.push_back(0);  // not interlaced, no local colour table
    head.push_back(8);  // LZW minimum code size
    return head;
}

bool GdcGif::WriteSubBlocks(BytePipe &compressed)
{
    std::uint8_t block[256];
    while (compressed.Sizeof() > 0) {
        const std::int64_t count = compressed.Pop(block + 1, 255);
        block[0] = std::uint8_t(count);
        if (count <= 0 || Write(block, count + 1) != count + 1)
            return false;
    }
    // The zero count ends the data; the trailer ends the file, which strict
    // readers insist on.
    const std::uint8_t tail[2] = {0, Trailer};
    return Write(tail, 2) == 2;
}
