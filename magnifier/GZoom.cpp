#include "magnifier/GZoom.h"

#include <algorithm>
#include <cstdio>

#include "magnifier/ZoomEnlarge.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GText.h"
#include "zul/gui/ZulColour.h"

namespace
{
constexpr COLOUR Magenta = Rgb24(255, 0, 255);  // where the copy finds no screen
constexpr COLOUR GridGrey = Rgb24(92, 92, 92);
constexpr COLOUR FrameRed = Rgb24(255, 0, 0);

// A raw colour of the screen's depth as it shows on a surface of the view's
// depth: converted exactly as a copy between the two surfaces converts it.
COLOUR ShownColour(COLOUR raw, int screenBits, int viewBits)
{
    GMemDC screen(1, 1, screenBits), view(1, 1, viewBits);
    screen.Colour(raw, 0);
    screen.Set(0, 0);
    view.Blt(0, 0, &screen);
    return view.Get(0, 0);
}
}  // namespace

GZoom::GZoom()
{
    SetScreen(MakeScreenSource());
}

GZoom::~GZoom() = default;

void GZoom::SetScreen(std::unique_ptr<ScreenSource> screen)
{
    screen_ = std::move(screen);
    if (screen_)
        screen_->OnChange([this] { Invalidate(nullptr, false); });
}

bool GZoom::Pour(GComplexRegion &free)
{
    GRegion *room = FindLargest(free);
    if (!room)
        return false;
    // Moved within free: the label keeps the strip above.
    room->y1 += LabelRoom;
    SetPos(*room, false);
    if (ColourLabel)
    {
        GRegion label = ColourLabel->GetPos();
        label.x2 = room->x2;
        ColourLabel->SetPos(label, false);
    }
    return true;
}

void GZoom::OnPaint(GSurface *surface)
{
    if (!surface)
        return;
    if (!PaintZoomed(*surface))
    {
        surface->Colour(CBit(surface->GetBits(), ZulColour(7), 24), 0);
        surface->Rectangle(nullptr);
        // A screen that cannot be read says why; the label's colour is stale.
        const std::string status = screen_ ? screen_->Status() : std::string();
        if (ColourLabel && !status.empty())
            ColourLabel->Name(status.c_str());
    }
}

int GZoom::EffectiveZoom(int width, int height) const
{
    // Only an edited settings file gives a zoom below 1.
    if (Zoom < 1)
        return DefaultZoom;
    // Any zoom beyond the view's size draws what one more than that size
    // draws (one square over everything, the frame's far edges outside), and
    // keeps the products of the coordinates in range.
    return std::min(Zoom, std::max(width, height) + 1);
}

bool GZoom::PaintZoomed(GSurface &view)
{
    if (!screen_)
        return false;
    const int zoom = EffectiveZoom(view.X(), view.Y());
    const int depth = screen_->Depth();
    GMemDC small;
    if (!small.Create((view.X() + zoom - 1) / zoom, (view.Y() + zoom - 1) / zoom, depth))
        return false;
    int px = 0, py = 0;
    if (!screen_->Pointer(px, py))
        return false;
    const int hw = small.X() / 2, hh = small.Y() / 2;

    small.Colour(Magenta, 24);
    small.Rectangle(nullptr);
    if (!screen_->Capture(small, px - hw, py - hh))
        return false;
    // The pixel under the pointer is now the small surface's pixel (hw, hh).
    ShowColour(small.Get24(hw, hh));

    // Enlarged straight into the view: converting the few captured pixels to
    // the view's depth first gives the same pixels as enlarging at the
    // screen's depth and converting the big picture afterwards.
    GMemDC converted;
    const GSurface *shown = &small;
    if (depth != view.GetBits())
    {
        if (!converted.Create(small.X(), small.Y(), view.GetBits()))
            return false;
        converted.Blt(0, 0, &small);
        shown = &converted;
    }
    std::optional<COLOUR> grid;
    if (Grid)
        grid = ShownColour(CBit(depth, GridGrey, 24), depth, view.GetBits());
    ZoomEnlarge(view, *shown, zoom, grid);

    // The frame lies on the grid positions round the pointer's pixel.
    view.Colour(ShownColour(CBit(depth, FrameRed, 24), depth, view.GetBits()), 0);
    view.Box(zoom * hw - 1, zoom * hh - 1, zoom * hw + zoom - 1, zoom * hh + zoom - 1);
    return true;
}

void GZoom::ShowColour(COLOUR colour)
{
    if (!ColourLabel)
        return;
    const int r = R24(colour), g = G24(colour), b = B24(colour);
    char text[64];
    std::snprintf(text, sizeof text, "Rgb: %i, %i, %i (%02X, %02X, %02X)", r, g, b, r, g, b);
    const std::string status = screen_->Status();
    ColourLabel->Name(status.empty() ? text : (std::string(text) + " - " + status).c_str());
}
