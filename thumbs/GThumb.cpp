#include "thumbs/GThumb.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "thumbs/GThumbView.h"
#include "zul/core/FileAccess.h"
#include "zul/core/GFilter.h"
#include "zul/core/GSurface.h"
#include "zul/core/ZulPaths.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GFont.h"
#include "zul/gui/GMouse.h"

namespace {

constexpr COLOUR Black = 0x000000;

// 5-6-5 pixels for the 256 values of an 8-bit image: the palette's colours,
// a grey ramp for an image without one, black past a short palette's end.
std::vector<std::uint16_t> Rgb565Table(const GdcPalette *palette)
{
    std::vector<std::uint16_t> table(256, 0);
    for (int i = 0; i < 256; ++i) {
        const GdcRGB grey{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
        const GdcRGB *entry = palette ? (*palette)[i] : &grey;
        if (entry)
            table[std::size_t(i)] = std::uint16_t(((entry->r & 0xF8) << 8) | ((entry->g & 0xFC) << 3) | (entry->b >> 3));
    }
    return table;
}

// Source columns (or rows) of the n target ones: target t samples the full
// image at t / scale, mapped onto the image as it was read (reduced reads
// have fewer pixels than the full image).
std::vector<int> SampleIndices(int n, double scale, int full, int read)
{
    std::vector<int> indices(std::size_t(std::max(n, 0)));
    for (int t = 0; t < n; ++t) {
        const std::int64_t inFull = std::int64_t(t / scale);
        const std::int64_t inRead = inFull * read / full;
        indices[std::size_t(t)] = int(std::clamp<std::int64_t>(inRead, 0, read - 1));
    }
    return indices;
}

}  // namespace

std::unique_ptr<GSurface> ShrinkToThumb(const GSurface &image, int fullX, int fullY, int size)
{
    auto thumb = std::make_unique<GMemDC>();
    if (fullX <= 0 || fullY <= 0 || image.X() <= 0 || image.Y() <= 0)
        return thumb;
    const double scale = double(size) / double(std::max(fullX, fullY));
    const int width = int(fullX * scale);
    const int height = int(fullY * scale);
    const int bits = image.GetBits();
    // 8-bit images go through their palette into 16 bits; the others keep
    // their own format, so raw values mean the same colours.
    if (!thumb->Create(width, height, bits == 8 ? 16 : bits))
        return thumb;
    const std::vector<int> columns = SampleIndices(width, scale, fullX, image.X());
    const std::vector<int> rows = SampleIndices(height, scale, fullY, image.Y());
    if (bits == 8) {
        const std::vector<std::uint16_t> table = Rgb565Table(image.Palette());
        for (int y = 0; y < height; ++y) {
            const std::uint8_t *source = image[rows[std::size_t(y)]];
            for (int x = 0; x < width; ++x) {
                thumb->Colour(table[source[columns[std::size_t(x)]]], 0);
                thumb->Set(x, y);
            }
        }
        return thumb;
    }
    const std::size_t bytes = std::size_t(bits + 7) / 8;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *source = image[rows[std::size_t(y)]];
        std::uint8_t *target = (*thumb)[y];
        for (int x = 0; x < width; ++x)
            std::memcpy(target + std::size_t(x) * bytes, source + std::size_t(columns[std::size_t(x)]) * bytes, bytes);
    }
    return thumb;
}

GThumb::GThumb(GThumbView *view, std::string path) : View(view), File(std::move(path))
{
    TakePicture(MakeThumbPicture(File, nullptr));
}

GThumb::GThumb(GThumbView *view, std::string path, ThumbLater) : View(view), File(std::move(path)) {}

GThumb::~GThumb() = default;

void GThumb::TakePicture(ThumbPicture picture)
{
    ImageX = picture.ImageX;
    ImageY = picture.ImageY;
    ImageBits = picture.ImageBits;
    FileBytes = picture.FileBytes;
    Image = std::move(picture.Image);
    State = Image ? ThumbState::MADE : ThumbState::UNREADABLE;
    Strip = Image.get();
    Source = Image ? GRegion(0, 0, Image->X() - 1, Image->Y() - 1) : GRegion();
}

void GThumb::DropPicture()
{
    Image.reset();
    Strip = nullptr;
    Source = GRegion();
    State = ThumbState::UNMADE;
}

std::string GThumb::FileName() const
{
    return NameOfPath(File);
}

void GThumb::Paint(GSurface *surface)
{
    if (!surface)
        return;
    const COLOUR background = Selected ? ThumbSelectedColour : ThumbBackgroundColour;
    const int width = Source.Valid() ? Source.X() : 0;
    const int height = Source.Valid() ? Source.Y() : 0;
    if (Strip && Source.Valid())
        surface->Blt(Cell.x1, Cell.y1, Strip, &Source);
    surface->Colour(background, 24);
    // Beside the picture up to the cell's edge: a full-width picture still
    // leaves the cell's last column, which must not keep an old paint.
    if (width < Cell.X())
        surface->Rectangle(Cell.x1 + width, Cell.y1, Cell.x2, Cell.y1 + ThumbSize);
    surface->Rectangle(Cell.x1, Cell.y1 + height, Cell.x2, Cell.y2);
    GFont *font = GApp::TheApp ? GApp::TheApp->SystemFont() : nullptr;
    if (!font)
        return;
    font->Colour(Black, background);
    font->Transparent(true);
    font->Text(surface, Cell.x1, Cell.y1 + ThumbSize, FileName().c_str(), -1, nullptr, 0);
}

ThumbClick GThumb::OnClick(GMouse &m)
{
    if (!m.Down())
        return ThumbClick::NONE;
    if (!m.Double() && (m.Left() || !Selected)) {
        if (m.Ctrl())
            Selected = !Selected;
        else if (View)
            View->SelectOnly(this);
        if (View)
            View->Invalidate(nullptr, false);
    }
    if (m.Left())
        return m.Double() ? ThumbClick::OPEN : ThumbClick::NONE;
    return m.Right() ? ThumbClick::MENU : ThumbClick::NONE;
}

std::string GThumb::Properties() const
{
    return "File: " + File + "\nDimensions: " + std::to_string(ImageX) + " x " + std::to_string(ImageY) +
           "\nDepth: " + (ImageBits > 0 ? std::to_string(ImageBits) + " bits" : std::string("unknown")) + "\nFile Size: " + FormatSize(FileBytes);
}
