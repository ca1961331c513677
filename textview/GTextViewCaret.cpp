// The caret and the selection of a text view, and the text positions under
// view points.
#include <algorithm>
#include <string>
#include <vector>

#include "textview/GTextView.h"
#include "textview/TextMotion.h"
#include "zul/gui/GFont.h"
#include "zul/gui/GScrollBar.h"

std::string_view GTextView::Text() const
{
    return Buffer ? std::string_view(Buffer.get(), std::size_t(Length)) : std::string_view();
}

bool GTextView::HasSelection() const
{
    return SelFrom >= 0 && SelFrom != SelTo;
}

int GTextView::VisibleRows()
{
    // A view shorter than a row still shows the row it cuts.
    return std::max(1, GetClient().Y() / RowHeight);
}

bool GTextView::ScrollToRow(int index)
{
    GScrollBar *bar = GetVScroll();
    if (!bar)
        return false;
    int top = bar->Value();
    int visible = VisibleRows();
    int to = top;
    if (index < top)
        to = index;
    else if (index >= top + visible)
        to = index - visible + 1;
    if (to == top)
        return false;
    bar->Value(to);
    return true;
}

void GTextView::InvalidateRow(const GTextLine &row)
{
    GRegion band(0, row.RowRect.y1 - TopRowY, X() - 1, row.RowRect.y2 - TopRowY);
    Invalidate(&band);
}

void GTextView::MoveCaret(int pos, bool extend, bool repaintAll)
{
    if (pos < 0 || pos > Length)
        return;
    const int oldCaret = CaretPos, oldFrom = SelFrom, oldTo = SelTo;
    if (extend && pos != SelFrom)
    {
        if (SelFrom == -1)
            SelFrom = oldCaret;
        SelTo = pos;
    }
    else
    {
        SelFrom = SelTo = -1;
    }
    CaretPos = pos;
    int index = -1;
    const GTextLine *oldRow = RowAt(oldCaret);
    const GTextLine *newRow = RowAt(pos, &index);
    bool scrolled = newRow && ScrollToRow(index);
    if (repaintAll || scrolled || SelFrom != oldFrom || SelTo != oldTo || !oldRow || !newRow)
    {
        Invalidate();
    }
    else if (pos != oldCaret)
    {
        InvalidateRow(*newRow);
        if (oldRow != newRow)
            InvalidateRow(*oldRow);
    }
    if (pos != oldCaret || SelFrom != oldFrom || SelTo != oldTo)
        TextInputChanged();
    if (pos != oldCaret)
        SendNotify(NOTIFY_CARET_MOVED);
}

void GTextView::RemoveSelection(std::string *copy)
{
    if (SelFrom < 0)
        return;
    int lo = std::min(SelFrom, SelTo), hi = std::max(SelFrom, SelTo);
    if (copy)
        *copy = TextRange(lo, hi - lo);
    DeleteAt(lo, hi - lo);
    MoveCaret(lo, false, true);
}

bool GTextView::DeleteSelection()
{
    if (HasSelection())
    {
        RemoveSelection();
        return true;
    }
    // An empty selection is only dropped: the key still does its own work.
    SelFrom = SelTo = -1;
    return false;
}

int GTextView::PositionAt(int x, int y)
{
    if (Rows.empty() || !TextFont)
        return -1;
    // The scroll position may lie past the last row (the wheel allows it).
    const std::size_t top = std::min(std::size_t(std::max(0, ScrollPos())), Rows.size());
    y += top < Rows.size() ? Rows[top].RowRect.y1 : Rows.back().RowRect.y2 + 1;
    auto row = std::partition_point(Rows.begin() + std::ptrdiff_t(top), Rows.end(),
                                    [y](const GTextLine &r) { return r.RowRect.y2 < y; });
    if (row != Rows.end() && row->RowRect.y1 <= y)
    {
        const GRegion &r = row->RowRect;
        if (x < r.x1)
            return row->RowStart;
        if (x > r.x2)
            return row->RowStart + row->RowLen;
        return row->RowStart + TextFont->CharAt(x - r.x1, Buffer.get() + row->RowStart, row->RowLen);
    }
    return y > Rows.back().RowRect.y2 ? Length : -1;
}

void GTextView::SelectWordAt(int pos)
{
    WordSpan word = WordAt(Text(), std::clamp(pos, 0, Length));
    SelFrom = word.from;
    SelTo = word.to;
    if (SelFrom == SelTo)
        SelFrom = SelTo = -1;  // no word: at the very end of the text
    Invalidate();
}

int GTextView::LogicalLineBound(int pos, int kind) const
{
    return LogicalLine(Text(), pos, LineBound(kind));
}

bool GTextView::ShiftLines(bool outdent)
{
    const int lo = std::min(SelFrom, SelTo), hi = std::max(SelFrom, SelTo);
    const int first = LogicalLineBound(lo, 2);
    std::vector<int> starts;
    int p = first;
    while (p < hi && p < Length)
    {
        starts.push_back(p);
        p = LogicalLineBound(p, 1);
    }
    int end = hi < p ? LogicalLineBound(hi, 3) : hi;
    SelFrom = first;
    // The lines are changed in a copy and replaced at once: one re-wrap and
    // one link scan, however many lines there are.
    const int blockEnd = std::min(p, Length);
    std::string shifted;
    shifted.reserve(std::size_t(blockEnd - first) + starts.size());
    for (std::size_t k = 0; k < starts.size(); ++k)
    {
        int from = starts[k];
        const int to = k + 1 < starts.size() ? starts[k + 1] : blockEnd;
        if (outdent)
        {
            // Up to four columns of blanks: four spaces, a tab, two spaces and a tab...
            for (int columns = 0; from < to && columns < 4 && (Buffer[from] == ' ' || Buffer[from] == '\t'); ++from)
                columns += Buffer[from] == '\t' ? 4 : 1;
        }
        else if (Buffer[from] != '\n')
        {
            shifted += '\t';
        }
        shifted.append(Buffer.get() + from, std::size_t(to - from));
    }
    const int before = blockEnd - first, after = int(shifted.size());
    // Inserted first: when that fails the text is as it was.
    if (after != before && InsertAt(first, shifted.data(), after))
    {
        DeleteAt(first + after, before);
        end += after - before;
    }
    CaretPos = SelTo = end;
    WrapText();
    Invalidate();
    return true;
}
