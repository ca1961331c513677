// Painting a text view: the visible rows in segments of plain text, link
// runs and selection, then the caret.
#include <algorithm>

#include "textview/GTextView.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GFont.h"
#include "zul/gui/ZulColour.h"

namespace
{
// Palette roles (ZulColour).
constexpr int COLOUR_BASE = 11;
constexpr int COLOUR_TEXT = 12;
constexpr int COLOUR_HIGHLIGHT = 13;
constexpr int COLOUR_HIGHLIGHTED_TEXT = 14;
// Width of the block that shows a selected newline.
constexpr int NewlineBlock = 7;

// Both corners belong to the rectangle, so callers pass a width or height less one.
void Fill(GSurface *surface, int x1, int y1, int x2, int y2, COLOUR colour)
{
    surface->Colour(colour, 24);
    surface->Rectangle(x1, y1, x2, y2);
}

// Each channel is averaged alone and rounded down: 255 and 100 give 177. OnPaint uses it to soften
// the selection background while the view has no focus.
COLOUR Average(COLOUR a, COLOUR b)
{
    return Rgb24((R24(a) + R24(b)) / 2, (G24(a) + G24(b)) / 2, (B24(a) + B24(b)) / 2);
}

int RunEnd(const GTextStyle &run)
{
    return run.RunStart + run.RunLen;
}
}  // namespace

// What one paint carries from row to row. The next selection switch and the next link run only
// move forward, so the rows must be painted in text order.
struct GTextView::PaintState
{
    COLOUR text = 0, back = 0, selText = 0, selBack = 0;
    int lo = -1, hi = -1;
    int toggle = -1;  // the position where the selection colours switch next, -1: none
    bool selected = false;
    bool focused = false;
    int width = 0, height = 0;
    GTextStyle *run = nullptr;
};

int GTextView::MeasureRun(GFont *font, const char *bytes, int len, int startX)
{
    const float *widths = font ? font->GetWidths() : nullptr;
    if (!widths || !bytes)
        return 0;
    int tab = font->TabSize();
    int x = startX;
    for (int i = 0; (len < 0 || i < len) && bytes[i]; ++i)
    {
        auto b = static_cast<unsigned char>(bytes[i]);
        // A tab goes to the next multiple of the tab size: with 32, x 40 becomes 64, and x 32 also
        // becomes 64. Widths are cut to whole pixels as Metrics does for wrapping, so painted and
        // wrapped rows agree.
        x = b == '\t' ? (x + tab) / tab * tab : x + int(widths[b]);
    }
    return x - startX;
}

void GTextView::OnFocus(bool focus)
{
    (void)focus;
    // The selection colours and the caret both depend on the focus.
    Invalidate();
}

void GTextView::OnPaint(GSurface *surface)
{
    if (!surface)
        return;
    PaintState st;
    st.width = surface->X();
    st.height = surface->Y();
    st.back = ZulColour(COLOUR_BASE);
    if (!Buffer || !TextFont)
    {
        Fill(surface, 0, 0, st.width - 1, st.height - 1, st.back);
        SyncScrollBar(false);
        return;
    }
    st.text = ZulColour(COLOUR_TEXT);
    st.selText = ZulColour(COLOUR_HIGHLIGHTED_TEXT);
    st.focused = Focus();
    st.selBack = st.focused ? ZulColour(COLOUR_HIGHLIGHT) : Average(st.back, ZulColour(COLOUR_HIGHLIGHT));
    st.lo = std::min(SelFrom, SelTo);
    st.hi = std::max(SelFrom, SelTo);
    TextFont->Colour(st.text, st.back);
    TextFont->Transparent(false);
    Fill(surface, 0, 0, LeftMargin - 1, st.height - 1, st.back);

    int firstIndex = ScrollPos();
    bool hasFirst = firstIndex >= 0 && firstIndex < int(Rows.size());
    const GTextLine *first = hasFirst ? &Rows[std::size_t(firstIndex)] : nullptr;
    // RowRect is measured from the top of the text. If the first visible row has y1 160, dy is
    // -160 and that row is drawn at 0.
    int dy = first ? -first->RowRect.y1 : 0;
    TopRowY = first ? first->RowRect.y1 : 0;

    st.toggle = SelFrom != SelTo ? st.lo : -1;
    // Both comparisons are strict. A selection that starts exactly at this row is switched on by
    // PaintRow, and one that ends there has nothing left to show.
    if (first && SelFrom >= 0 && st.lo < first->RowStart && first->RowStart < st.hi)
    {
        // The selection began above the view.
        st.toggle = st.lo;
        SwitchSelection(st);
    }
    st.run = NextRun(first ? first->RowStart : 0);

    int rowY = 0;
    // Without a valid first row the index starts at the end, no row is painted, and the fill below
    // clears the text area.
    for (std::size_t k = hasFirst ? std::size_t(firstIndex) : Rows.size();
         k < Rows.size() && Rows[k].RowRect.y1 + dy < st.height; ++k)
    {
        PaintRow(surface, Rows[k], dy, rowY, st);
        rowY += RowHeight;
    }
    if (rowY < st.height)
        Fill(surface, LeftMargin, rowY, st.width - 1, st.height - 1, st.back);
    PaintPreedit(surface, st);
    SyncScrollBar(false);
}

void GTextView::SwitchSelection(PaintState &st)
{
    st.selected = !st.selected;
    if (st.selected)
        TextFont->Colour(st.selText, st.selBack);
    else
        TextFont->Colour(st.text, st.back);
    // The switch position goes from lo to hi and then to -1, so the colours change at most twice
    // in a paint.
    st.toggle = st.toggle == st.lo ? st.hi : -1;
}

void GTextView::PaintRow(GSurface *surface, const GTextLine &row, int dy, int rowY, PaintState &st)
{
    GRegion r = row.RowRect;
    r.Offset(0, dy);
    const int lineX = r.x1;
    const int rowEnd = row.RowStart + row.RowLen;
    // A boundary counts only if it lies after the segment start. That keeps every segment at least
    // one byte long, so the loop below always advances.
    auto inRow = [&](int pos, int segStart) { return pos >= row.RowStart && pos <= rowEnd && pos > segStart; };
    if (st.toggle == row.RowStart)
        SwitchSelection(st);

    // Each pass draws up to the nearest boundary. In a row from 100 to 120 with a link from 105 to
    // 110 and no selection, the segments are 100 to 105, 105 to 110 and 110 to 120.
    for (int done = 0; done < row.RowLen;)
    {
        int segStart = row.RowStart + done;
        int segEnd = rowEnd;
        if (st.run && inRow(st.run->RunStart, segStart))
            segEnd = std::min(segEnd, st.run->RunStart);
        if (st.run && inRow(RunEnd(*st.run), segStart))
            segEnd = std::min(segEnd, RunEnd(*st.run));
        if (inRow(st.toggle, segStart))
            segEnd = std::min(segEnd, st.toggle);
        int segLen = segEnd - segStart;
        const char *bytes = Buffer.get() + segStart;
        const char *shown = MapForDisplay(bytes, segLen);

        bool link = st.run && segStart != st.lo && st.run->RunStart <= segStart && segStart < RunEnd(*st.run);
        GFont *font = link ? st.run->RunFont : TextFont.get();
        int w = 0;
        if (font)
        {
            if (link)
            {
                font->Colour(st.run->RunColour, st.back);
                font->Transparent(false);
            }
            // The start is given relative to the left margin, so that tab stops count from there
            // and not from the segment.
            w = MeasureRun(font, bytes, segLen, r.x1 - LeftMargin);
            // The font fills the cell of what it draws; a text it draws
            // narrower than measured (UTF-8) must not leave old pixels.
            Fill(surface, r.x1, r.y1, r.x1 + w - 1, r.y2, font->Back());
            font->Text(surface, r.x1, r.y1, shown, segLen, link ? &r : nullptr, lineX);
        }
        // NextRun(-1) continues after the run it returned last, so it may be called only once this
        // run has been passed.
        if (st.run && segStart + segLen >= RunEnd(*st.run))
            st.run = NextRun(-1);
        if (st.toggle == segStart + segLen)
            SwitchSelection(st);
        r.x1 += w;
        done += segLen;
    }

    // rowEnd is the position just after the row's bytes. The selection covers it if it starts
    // there or earlier and ends later; the font's background is then still the selected one.
    if (st.lo <= rowEnd && rowEnd < st.hi)
    {
        Fill(surface, r.x2, r.y1, r.x2 + NewlineBlock, r.y2, TextFont->Back());
        r.x2 += NewlineBlock;
    }
    Fill(surface, r.x2, r.y1, st.width - 1, r.y2, st.back);

    // The caret may stand at rowEnd itself. The ranges of two rows never meet, so it is drawn in
    // one row only.
    if (st.focused && CaretPos >= row.RowStart && CaretPos <= rowEnd)
    {
        int cx = CaretX(row);
        Fill(surface, cx, rowY, cx + 1, rowY + RowHeight - 1, st.text);
    }
}

void GTextView::PaintPreedit(GSurface *surface, const PaintState &st)
{
    int index = 0;
    const GTextLine *row = preedit_.empty() ? nullptr : RowAt(CaretPos, &index);
    GFont *font = row ? PreeditFont() : nullptr;
    const int y = (index - ScrollPos()) * RowHeight;
    // Without a composition there is no row and so no font. A caret row scrolled above the view
    // gives a negative y.
    if (!font || y < 0 || y >= st.height)
        return;
    // Drawn over the row from the caret on, the text after it hidden while
    // the composition lasts: the rows stay as they are until the commit.
    const int x = CaretX(*row);
    const int len = int(preedit_.size());
    font->Colour(st.text, st.back);
    font->Transparent(false);
    Fill(surface, x, y, x + font->X(preedit_.c_str(), len) - 1, y + RowHeight - 1, st.back);
    font->Text(surface, x, y, preedit_.c_str(), len);
    if (st.focused && preeditCaret_ >= 0)
    {
        // preeditCaret_ is a byte count into the composition, and the width of the text before it
        // places the caret. A negative value shows none.
        const int cx = x + font->X(preedit_.c_str(), preeditCaret_);
        Fill(surface, cx, y, cx + 1, y + RowHeight - 1, st.text);
    }
}
