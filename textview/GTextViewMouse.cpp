// The mouse of a text view, and finding text through the find dialog.
#include <algorithm>
#include <string>

#include "textview/CodePageText.h"
#include "textview/GTextView.h"
#include "zul/core/ZulString.h"

namespace
{
// The activation message of the original platform's windows.
constexpr int M_ACTIVATE = 6;
}  // namespace

void GTextView::OnMouseClick(GMouse &m)
{
    if (m.Down())
    {
        if (m.Right())
        {
            ShowContextMenu(m);
            return;
        }
        if (m.Left())
        {
            Focus(true);
            const int pos = PositionAt(m.x, m.y);
            if (pos >= 0)
            {
                MoveCaret(pos, m.Shift(), false);
                GTextStyle *run = RunAt(pos);
                bool opened = run && run->OpenOnClick(&m);
                if (!opened && m.Double())
                    SelectWordAt(CaretPos);
            }
        }
    }
    Dragging = m.Down();
    Capture(Dragging);
}

void GTextView::OnMouseMove(GMouse &m)
{
    const int pos = PositionAt(m.x, m.y);
    // Moves carry the buttons held rather than a "went down" flag.
    if (Dragging && pos >= 0)
        MoveCaret(pos, m.Left() || m.Right() || m.Middle(), false);
    if (OnHitTest(m.x, m.y) == 1)
    {
        GTextStyle *run = pos >= 0 ? RunAt(pos) : nullptr;
        int shape = run ? run->CursorShape() : 0;
        SetCursor(shape ? shape : ZUL_CURSOR_TEXT);
    }
}

int GTextView::OnHitTest(int x, int y)
{
    GRegion client = GetClient();
    return x >= 0 && y >= 0 && x < client.X() && y < client.Y() ? 1 : -1;
}

GMessage::Result GTextView::OnEvent(GMessage *msg)
{
    if (msg && msg->Msg() == M_ACTIVATE && HasWindow())
    {
        ActivateWindow();
        return 0;
    }
    GFindReplace::OnEvent(msg);
    return GLayout::OnEvent(msg);
}

bool GTextView::OnFindNext()
{
    // The dialog holds Unicode text; the view holds bytes in its code page.
    const std::string wanted = Utf8ToCodePage(FindStr(), CodePageIndex);
    const int n = int(wanted.size());
    if (n < 1 || CaretPos > Length - n)
        return false;
    // A character the code page cannot hold is never in the text (and must
    // not match the '?' that stands for it).
    if (CodePageToUtf8(wanted, CodePageIndex) != FindStr())
        return false;
    const std::string_view text = Text();
    const std::size_t from = std::size_t(std::max(CaretPos, 0));
    const std::size_t found = CaseSensitive() ? text.find(wanted, from) : stristr(text, wanted, from);
    if (found == std::string_view::npos)
        return false;
    const int at = int(found);
    MoveCaret(at, false, false);
    MoveCaret(at + n, true, false);
    return true;
}

bool GTextView::OnReplaceNext()
{
    return false;
}
