// Wrapping, rows and the vertical scroll bar of a text view.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "textview/GTextView.h"
#include "textview/TextWrap.h"
#include "zul/gui/GFont.h"
#include "zul/gui/GScrollBar.h"

void GTextView::WrapText()
{
    Rows.clear();
    if (!Buffer || !TextFont)
    {
        ShowScrollBar();
        return;
    }
    if (!TextFont->GetWidths())
        return;
    int width = GetClient().X();
    WrapRows(width - LeftMargin);
    ShowScrollBar();
    // Showing or hiding the bar changed the width the rows were made for.
    // Once is enough: a narrower view never has fewer rows.
    int now = GetClient().X();
    if (now != width)
    {
        Rows.clear();
        WrapRows(now - LeftMargin);
    }
}

TextWrapMetrics GTextView::Metrics(int available, std::array<int, 256> &whole) const
{
    const float *widths = TextFont->GetWidths();
    for (int b = 0; b < 256; ++b)
        whole[std::size_t(b)] = int(widths[b]);
    TextWrapMetrics metrics;
    metrics.widths = whole.data();
    metrics.tabSize = TextFont->TabSize();
    metrics.available = available;
    metrics.leftMargin = LeftMargin;
    metrics.rowHeight = std::max(1, TextFont->Y("A"));
    return metrics;
}

void GTextView::WrapRows(int available)
{
    TextWrapMetrics metrics = Metrics(available, wrapWidths_);
    wrapTab_ = metrics.tabSize;
    wrapAvailable_ = metrics.available;
    wrapRowHeight_ = metrics.rowHeight;
    // Without memory for more rows the text shows as far as they reach.
    WrapTextRows(Buffer.get(), Length, metrics, Rows);
    RowCount = int(Rows.size());
}

void GTextView::RewrapChange(int pos, int removed, int added)
{
    int index = 0;
    if (!Buffer || !TextFont || !TextFont->GetWidths() || !RowAt(pos, &index))
    {
        WrapText();
        return;
    }
    std::array<int, 256> whole;
    const TextWrapMetrics metrics = Metrics(GetClient().X() - LeftMargin, whole);
    if (whole != wrapWidths_ || metrics.tabSize != wrapTab_ || metrics.available != wrapAvailable_ ||
        metrics.rowHeight != wrapRowHeight_)
    {
        WrapText();
        return;
    }
    // The row before the change may take in the start of its first word.
    const auto first = Rows.begin() + std::max(0, index - 1);
    const int delta = added - removed;
    auto oldStop = Rows.end();
    WrapPart part;
    part.from = first->RowStart;
    part.y = first->RowRect.y1;
    part.stopAt = [&](int start) {
        if (start < pos + added)
            return false;
        auto old = std::lower_bound(first, Rows.end(), start - delta,
                                    [](const GTextLine &row, int p) { return row.RowStart < p; });
        if (old == Rows.end() || old->RowStart != start - delta)
            return false;
        oldStop = old;
        return true;
    };
    std::vector<GTextLine> fresh;
    if (!WrapTextRows(Buffer.get(), Length, metrics, fresh, &part))
    {
        WrapText();
        return;
    }
    const int dy = int(std::ptrdiff_t(fresh.size()) - (oldStop - first)) * metrics.rowHeight;
    for (auto row = oldStop; row != Rows.end(); ++row)
    {
        row->RowStart += delta;
        row->RowRect.Offset(0, dy);
    }
    const auto at = Rows.erase(first, oldStop);
    Rows.insert(at, fresh.begin(), fresh.end());
    RowCount = int(Rows.size());
    const int width = GetClient().X();
    ShowScrollBar();
    if (GetClient().X() != width)
        WrapText();  // the bar came or went: another width
}

void GTextView::ShowScrollBar()
{
    bool needed = GetClient().Y() < std::int64_t(RowCount) * RowHeight;
    SetScrollBars(false, needed);
    if (GScrollBar *bar = GetVScroll())
        bar->SetId(TEXTVIEW_SCROLL_ID);
}

const GTextLine *GTextView::RowAt(int pos, int *index) const
{
    // Rows are in text order and the ranges [start, start + length] of two
    // rows never meet, so the only candidate is the last row starting at or
    // before pos.
    auto after = std::upper_bound(Rows.begin(), Rows.end(), pos,
                                  [](int p, const GTextLine &row) { return p < row.RowStart; });
    if (after == Rows.begin())
        return nullptr;
    const GTextLine &row = *(after - 1);
    if (pos > row.RowStart + row.RowLen)
        return nullptr;
    if (index)
        *index = int(after - 1 - Rows.begin());
    return &row;
}

int GTextView::ScrollPos()
{
    GScrollBar *bar = GetVScroll();
    return bar ? bar->Value() : 0;
}

void GTextView::SyncScrollBar(bool reset)
{
    GScrollBar *bar = GetVScroll();
    if (!bar)
        return;
    GRegion before = GetClient();
    bar->SetLimits(0, RowCount);
    bar->SetPage(before.Y() / RowHeight);
    if (reset)
    {
        bar->Value(0);
        SelFrom = SelTo = -1;
    }
    if (GetClient() != before)
    {
        WrapText();
        Invalidate();
    }
}

void GTextView::OnPosChange()
{
    WrapText();
    SyncScrollBar(false);
}

int GTextView::OnNotify(GView *ctrl, int flags)
{
    (void)flags;
    if (ctrl && ctrl->GetId() == TEXTVIEW_SCROLL_ID && GetVScroll())
        Invalidate();
    return 0;
}

void GTextView::OnMouseWheel(double lines)
{
    GScrollBar *bar = GetVScroll();
    if (!bar || std::isnan(lines))
        return;
    double pos = std::clamp(bar->Value() + std::trunc(lines), 0.0, double(RowCount));
    bar->Value(int(pos));
    Invalidate();
}
