#include "inspector/GPreview.h"

#include "zul/core/GSurface.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GFont.h"
#include "zul/gui/ZulColour.h"

namespace
{
constexpr int WindowTextColour = 0;
constexpr int BackgroundColour = 11;
constexpr int TextInset = 4;
}  // namespace

GPreview::GPreview() = default;

GPreview::~GPreview() = default;

bool GPreview::SetImage(std::unique_ptr<GSurface> image)
{
    Image = std::move(image);
    Invalidate(nullptr, false);
    return true;
}

bool GPreview::Pour(GComplexRegion &free)
{
    return PourLargest(free);
}

void GPreview::OnPaint(GSurface *surface)
{
    if (!surface)
        return;
    GRegion client(0, 0, X() - 1, Y() - 1);
    if (Image && Image->X() > 0 && Image->Y() > 0)
        PaintImage(surface, client);
    else
        PaintNoImage(surface, client);
}

void GPreview::PaintNoImage(GSurface *surface, const GRegion &client)
{
    // Opaque text fills only its own cells; the rest of the pane needs the
    // background too.
    surface->Colour(ZulColour(BackgroundColour), 24);
    surface->Rectangle(&client);
    GFont *font = GApp::TheApp ? GApp::TheApp->SystemFont() : nullptr;
    if (!font)
        return;
    font->Colour(ZulColour(WindowTextColour), ZulColour(BackgroundColour));
    font->Transparent(false);
    font->Text(surface, TextInset, TextInset, "Preview: n/a", -1, &client, 0);
}

void GPreview::PaintImage(GSurface *surface, const GRegion &client)
{
    // Only what the image leaves uncovered is filled, so the image is never
    // painted over first.
    GComplexRegion rest(client);
    rest.Subtract(GRegion(0, 0, Image->X() - 1, Image->Y() - 1));
    surface->Blt(0, 0, Image.get());
    surface->Colour(ZulColour(BackgroundColour), 24);
    for (GRegion *r = rest.First(); r; r = rest.Next())
        surface->Rectangle(r);
}
