/*
 * Carves room for the scroll bars out of the region that GView reports and places the bars in the
 * strips this leaves. SetScrollBars creates or deletes the bars, GetClient derives the smaller
 * client area from which bars exist, and PlaceScrollBars works from the difference between the two
 * regions.
 */
#include "zul/gui/GLayout.h"

#include <algorithm>

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include "zul/gui/GScrollBar.h"
#include "zul/gui/GUiThread.h"

namespace
{
int BarExtent()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
}
}  // namespace

GLayout::GLayout() = default;

GLayout::~GLayout() = default;  // the bars are children and go with the view

bool GLayout::SetScrollBars(bool horizontal, bool vertical)
{
    return GUiThread::Get([this, horizontal, vertical] {
        auto update = [this](GScrollBar *&bar, bool wanted, bool isVertical) {
            if (wanted && !bar)
            {
                bar = new GScrollBar(isVertical);
                bar->Attach(this);
            }
            else if (!wanted && bar)
            {
                delete bar;
                bar = nullptr;
            }
        };
        update(hScroll_, horizontal, false);
        update(vScroll_, vertical, true);
        // Placed after both updates, since the length of one bar depends on whether the other
        // exists.
        PlaceScrollBars();
        return true;
    });
}

GRegion GLayout::GetClient()
{
    return GUiThread::Get([this] {
        GRegion all = GView::GetClient();
        // Regions include their last pixel: with x from 0 to 99 and a 16 pixel bar, the client
        // ends at 83 and the bar takes 84 to 99. A view narrower than the bar gets x2 = x1 - 1, an
        // empty width.
        if (vScroll_)
            all.x2 = std::max(all.x1 - 1, all.x2 - BarExtent());
        if (hScroll_)
            all.y2 = std::max(all.y1 - 1, all.y2 - BarExtent());
        return all;
    });
}

void GLayout::PlaceScrollBars()
{
    GRegion client = GetClient();
    GRegion all = GView::GetClient();
    if (vScroll_)
        vScroll_->SetPos(GRegion(client.x2 + 1, 0, all.x2, client.y2));
    if (hScroll_)
        hScroll_->SetPos(GRegion(0, client.y2 + 1, client.x2, all.y2));
    if (Handle())
        Handle()->update();
}

void GLayout::OnMouseWheel(double lines)
{
    if (!vScroll_)
        return;
    // A page below 10 would divide to 0 and stop the wheel, hence at least 1. A page of 200 gives
    // a step of 20, so 1.5 lines move by 30.
    int step = std::max(1, vScroll_->Page() / 10);
    vScroll_->Value(vScroll_->Pos() + int(lines * step));
    vScroll_->SendNotify(0);
}
