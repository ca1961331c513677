// The magnifier of page "Screen": the desktop around the pointer, enlarged
// Zoom times, with optional grid lines and a red frame round the pixel under
// the pointer; the colour of that pixel goes into the colour label.
#pragma once

#include <memory>

#include "magnifier/ScreenSource.h"
#include "zul/core/GColour.h"
#include "zul/gui/GLayout.h"

class GText;

class GZoom : public GLayout
{
public:
    static constexpr int DefaultZoom = 8;
    // Room above the view for the colour label.
    static constexpr int LabelRoom = 30;

    // Paints from the real desktop.
    GZoom();
    ~GZoom() override;

    // Written by the main window on the user interface thread before it asks
    // for a repaint; read by OnPaint, on that thread too.
    bool Grid = false;
    int Zoom = DefaultZoom;    // view pixels per screen pixel; below 1 paints as DefaultZoom
    GText *ColourLabel = nullptr;  // not owned; none for no colour readout

    // Replaces where the pictures come from (tests give their own).
    void SetScreen(std::unique_ptr<ScreenSource> screen);

    // Takes the largest free rectangle below LabelRoom and stretches the
    // label to the view's width.
    bool Pour(GComplexRegion &free) override;
    // Copies, enlarges and draws the desktop round the pointer; on any
    // failure fills the view with system colour 7.
    void OnPaint(GSurface *surface) override;

private:
    bool PaintZoomed(GSurface &view);
    int EffectiveZoom(int width, int height) const;
    void ShowColour(COLOUR colour);
    std::unique_ptr<ScreenSource> screen_;
};
