// The mouse of a text view.
#include "textview/GTextView.h"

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
            // Returns before the lines that set Dragging and the capture, so a right press starts
            // no drag.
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
                // A link that opens on the click uses it up, so a double click selects a word only
                // where no link was opened. The caret has already moved, and SelectWordAt starts
                // from it.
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
    // The cursor is set only over the client area, since a captured mouse can also report moves
    // outside it.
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
    // Both bases see the message, but only the result of GLayout is returned.
    GFindReplace::OnEvent(msg);
    return GLayout::OnEvent(msg);
}
