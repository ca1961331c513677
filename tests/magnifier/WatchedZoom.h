// The zoom view as page "Screen" holds it, keeping what it painted last, for
// the tests that run it against a real screen.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "magnifier/GZoom.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GText.h"
#include "zul/gui/GWindow.h"

class WatchedZoom : public GZoom
{
public:
    void OnPaint(GSurface *surface) override
    {
        GZoom::OnPaint(surface);
        Last.Create(surface->X(), surface->Y(), 32);
        Last.Blt(0, 0, surface);
        ++Paints;
    }
    GMemDC Last;
    int Paints = 0;
};

// A window with the colour label and a zoom view at 8 times, placed at pos.
struct ZoomWindow
{
    explicit ZoomWindow(const GRegion &pos)
    {
        Window.SetPos(pos);
        Created = Window.Create();
        Label = new GText(100, 4, 4, 500, 20, "Colour:");
        Zoom = new WatchedZoom;
        Zoom->Zoom = 8;
        Zoom->ColourLabel = Label;
        Zoom->Attach(&Window);
        Label->Attach(&Window);
        Window.PourChildren();
    }
    GWindow Window;
    bool Created = false;
    GText *Label = nullptr;
    WatchedZoom *Zoom = nullptr;
};

inline std::string ColourText(COLOUR c)
{
    char text[64];
    std::snprintf(text, sizeof text, "Rgb: %i, %i, %i (%02X, %02X, %02X)", R24(c), G24(c), B24(c), R24(c), G24(c),
                  B24(c));
    return text;
}
