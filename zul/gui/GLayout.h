// A view with optional scroll bars along its right and bottom edges; its
// client area (X, Y, GetClient, the OnPaint surface) excludes them.
#pragma once

#include "zul/gui/GView.h"

class GScrollBar;

class GLayout : public GView
{
public:
    GLayout();
    ~GLayout() override;

    // Shows or hides each bar; the client area changes at once.
    bool SetScrollBars(bool horizontal, bool vertical);
    GScrollBar *GetHScroll() const { return hScroll_; }
    GScrollBar *GetVScroll() const { return vScroll_; }

    GRegion GetClient() override;
    // Without an override the wheel moves the vertical bar by a tenth of a page
    // per line and notifies the view.
    void OnMouseWheel(double lines) override;

private:
    friend class GViewWidget;
    void PlaceScrollBars();
    GScrollBar *hScroll_ = nullptr;
    GScrollBar *vScroll_ = nullptr;
};
