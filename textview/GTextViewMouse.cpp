// The mouse of a text view, and finding text through the find dialog.
#include <algorithm>
#include <cctype>
#include <string>

#include "textview/CodePageText.h"
#include "textview/GTextView.h"

namespace
{
// The activation message of the original platform's windows.
constexpr int M_ACTIVATE = 6;

bool SameIgnoringCase(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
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
    std::string_view text = Text();
    auto from = text.begin() + CaretPos;
    auto found = CaseSensitive()
                     ? std::search(from, text.end(), wanted.begin(), wanted.end())
                     : std::search(from, text.end(), wanted.begin(), wanted.end(), [](char a, char b) {
                           return a == b || (IsAsciiLetter(a) && SameIgnoringCase(a, b));
                       });
    if (found == text.end())
        return false;
    const int at = int(found - text.begin());
    MoveCaret(at, false, false);
    MoveCaret(at + n, true, false);
    return true;
}

bool GTextView::OnReplaceNext()
{
    return false;
}
