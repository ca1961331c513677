/*
 * Connects the zoom view with its settings, its colour label and a thread that reports pointer
 * movement. Zoom and grid are kept here as well as in the view, so Show may come before Fill. The
 * screen token lives in WaylandScreen, and the settings functions only copy it to and from the
 * store.
 */
#include "app/MagnifierController.h"

#include "magnifier/GZoom.h"
#include "magnifier/Watcher.h"
#include "magnifier/WaylandScreen.h"
#include "zul/core/ObjProperties.h"
#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/GText.h"
#include "zul/gui/ResourceIds.h"

namespace {

// A Wayland desktop's leave to read the screen, kept so it asks once.
constexpr char ScreenCastTokenKey[] = "ScreenCastToken";

}  // namespace

MagnifierController::~MagnifierController()
{
    if (PointerWatcher) {
        PointerWatcher->Terminate();
        PointerWatcher.reset();
    }
}

void MagnifierController::Build(GTabView *tabs)
{
    Page = tabs->Append("Screen", -1, [this] { Fill(); });
}

void MagnifierController::Fill()
{
    ZoomView = new GZoom;
    Page->Append(ZoomView);
    ColourLabel = new GText(IDC_COLOUR_LABEL, 4, 4, 500, 20, "Colour:");
    Page->Append(ColourLabel);
    // Applies what Show was given before the view existed; the label must be made by now, as it is
    // handed over too.
    ShowSettings();
}

void MagnifierController::Follow(std::function<void()> update)
{
    PointerWatcher = std::make_unique<Watcher>(std::move(update));
    PointerWatcher->Run(true);
}

void MagnifierController::Show(int zoom, bool grid)
{
    zoom_ = zoom;
    grid_ = grid;
    ShowSettings();
}

void MagnifierController::ShowSettings()
{
    if (!ZoomView)
        return;
    ZoomView->Zoom = zoom_;
    ZoomView->Grid = grid_;
    ZoomView->ColourLabel = ColourLabel;
    ZoomView->Invalidate(nullptr, false);
}

void MagnifierController::Repaint()
{
    if (ZoomView)
        ZoomView->Invalidate(nullptr, false);
}

void MagnifierController::LoadSettings(const ObjProperties &settings)
{
    // RestoreToken() is the destination here: Get writes the stored text into it.
    settings.Get(ScreenCastTokenKey, WaylandScreen::RestoreToken());
}

void MagnifierController::SaveSettings(ObjProperties &settings)
{
    // An empty token is not written, so a token already in the settings is kept.
    if (!WaylandScreen::RestoreToken().empty())
        settings.Set(ScreenCastTokenKey, WaylandScreen::RestoreToken());
}
