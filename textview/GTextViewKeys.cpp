// The keyboard of a text view: character events type, key events move the
// caret and run commands.
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

#include "textview/CodePageText.h"
#include "textview/GTextView.h"
#include "textview/TextMotion.h"
#include "zul/gui/GInput.h"

namespace
{
constexpr int CHAR_BACKSPACE = 8;
constexpr int CHAR_TAB = 9;
constexpr int CHAR_ENTER = 13;
constexpr int CHAR_DELETE = 127;

// The number of bytes of a UTF-8 sequence that starts with lead, 0 for a byte
// that cannot start one.
int Utf8Length(unsigned char lead)
{
    // C0 and C1 are left out because they could only start overlong forms, and F5 upwards because
    // it would lie beyond U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    // ASCII bytes end here too, so 0 alone does not mean a broken byte; TypeUtf8Byte tells the two
    // apart.
    return 0;
}

// A row number typed for Ctrl+G: decimal digits, blanks round them allowed.
bool ParseRowNumber(std::string_view text, int &number)
{
    std::size_t from = text.find_first_not_of(" \t");
    std::size_t to = text.find_last_not_of(" \t");
    if (from == std::string_view::npos)
        return false;
    const char *first = text.data() + from, *last = text.data() + to + 1;
    // from_chars would take a leading minus sign, so the first character must be a digit.
    if (*first < '0' || *first > '9')
        return false;
    auto [end, error] = std::from_chars(first, last, number);
    // A number too large for int sets error, and trailing characters as in "12x" leave end short
    // of last; both are refused.
    return error == std::errc() && end == last;
}
}  // namespace

// Only presses count. A character event goes to OnCharacter and any other to OnKeyCode; false
// reports the key as not handled.
bool GTextView::OnKey(GKey &k)
{
    if (!k.Pressed)
        return false;
    return k.CharEvent ? OnCharacter(k) : OnKeyCode(k);
}

bool GTextView::OnCharacter(const GKey &k)
{
    // With Ctrl held the key is a command (Ctrl+H must not also delete).
    if (k.Ctrl())
        return false;
    const int c = k.Code & 0xFF;
    switch (c)
    {
    case CHAR_BACKSPACE: Backspace(); return true;
    case CHAR_ENTER:
    {
        GKey key = k;
        Enter(key);
        return true;
    }
    case CHAR_TAB:
        if (HasSelection())
            ShiftLines(k.Shift());
        else
            TypeByte('\t');
        return true;
    default: break;
    }
    // Other control characters are not typed, nor is 127: the Delete key does its work as a key
    // code in OnKeyCode.
    if (c < 0x20 || c == CHAR_DELETE)
        return false;
    // While a sequence is pending even an ASCII byte goes through TypeUtf8Byte, which must close
    // the unfinished sequence before the new character is typed.
    if (c >= 0x80 || !typedUtf8_.empty())
        TypeUtf8Byte(static_cast<unsigned char>(c));
    else
        TypeByte(char(c));
    return true;
}

void GTextView::TypeUtf8Byte(unsigned char byte)
{
    // Characters beyond ASCII arrive as the bytes of their UTF-8 form, one
    // event each; the whole character is typed in the code page.
    const bool continuation = (byte & 0xC0) == 0x80;
    // After E2 82 an 'A' arrives too early: the two bytes are dropped, '?' stands for them, and
    // the 'A' is then typed by the branch below.
    if (!typedUtf8_.empty() && !continuation)
    {
        typedUtf8_.clear();
        TypeByte('?');  // a sequence cut short
    }
    if (typedUtf8_.empty() && Utf8Length(byte) == 0)
    {
        if (byte < 0x80)
            TypeByte(char(byte));
        else
            TypeByte('?');
        return;
    }
    typedUtf8_.push_back(char(byte));
    // The first byte fixes the length. For E2 82 AC the first two events return here, and the
    // third makes the size 3 and goes on to the conversion.
    if (int(typedUtf8_.size()) < Utf8Length(static_cast<unsigned char>(typedUtf8_[0])))
        return;
    std::string bytes = Utf8ToCodePage(typedUtf8_, CodePageIndex);
    typedUtf8_.clear();
    for (char b : bytes)
        TypeByte(b);
}

bool GTextView::RowLengthIs(int pos, int length) const
{
    const GTextLine *row = RowAt(pos);
    return row && row->RowLen == length;
}

void GTextView::TypeByte(char byte)
{
    DeleteSelection();
    const int at = CaretPos;
    const GTextLine *row = RowAt(at);
    // Only the length is kept across the insertion, since a rewrap replaces elements of Rows and
    // the pointer may no longer be good.
    const int before = row ? row->RowLen : 0;
    if (!InsertAt(at, &byte, 1))
        return;
    // The last argument is false only if the row at the old caret position grew by exactly the
    // typed byte, say from 10 to 11. Any other length means that the wrapping changed.
    MoveCaret(at + 1, false, !RowLengthIs(at, before + 1));
}

std::string GTextView::UnicodeToText(std::string_view utf8) const
{
    // A text ends at its first 0 byte; the view's bytes never hold CRs.
    utf8 = utf8.substr(0, utf8.find('\0'));
    std::string bytes = Utf8ToCodePage(utf8, CodePageIndex);
    bytes.erase(std::remove(bytes.begin(), bytes.end(), '\r'), bytes.end());
    return bytes;
}

void GTextView::TypeText(std::string_view utf8)
{
    const std::string bytes = UnicodeToText(utf8);
    // Tested before DeleteSelection, so that pasting nothing leaves the selected text in place.
    if (bytes.empty())
        return;
    DeleteSelection();
    const int at = CaretPos;
    if (InsertAt(at, bytes.data(), int(bytes.size())))
        MoveCaret(at + int(bytes.size()), false, true);
}

void GTextView::Backspace()
{
    // With a selection, Backspace removes just that and not also the byte before it.
    if (DeleteSelection() || CaretPos <= 0)
        return;
    const int at = CaretPos - 1;
    const GTextLine *row = RowAt(CaretPos);
    const int before = row ? row->RowLen : 0;
    // Read before the deletion, because afterwards another byte stands at this position. Removing
    // a newline joins two lines, so it counts as a row change whatever the lengths say.
    const bool newline = Buffer[at] == '\n';
    if (DeleteAt(at, 1))
    {
        // Any change to the rows beyond this one shortened by a byte shows.
        MoveCaret(at, false, newline || !RowLengthIs(at, before - 1));
    }
}

void GTextView::Enter(GKey &k)
{
    DeleteSelection();
    std::string inserted = "\n";
    const GTextLine *row = RowAt(CaretPos);
    if (KeepIndent && row)
    {
        // The blanks the row starts with, up to the caret.
        const int limit = std::min(CaretPos - row->RowStart, row->RowLen);
        // The limit stops the copy at the caret. In a row with four leading blanks and the caret
        // after the second, the new line gets two blanks, and the other two move down with the
        // rest of the row.
        int n = 0;
        while (n < limit && IsBlankAt(Text(), row->RowStart + n))
            ++n;
        inserted.append(Buffer.get() + row->RowStart, std::size_t(n));
    }
    const int at = CaretPos;
    if (InsertAt(at, inserted.data(), int(inserted.size())))
        MoveCaret(at + int(inserted.size()), false, true);
    OnEnterKey(k);
}

void GTextView::DeleteKey(bool shift)
{
    if (HasSelection())
    {
        if (shift)
            CutToClipboard();
        else
            RemoveSelection();
        return;
    }
    SelFrom = SelTo = -1;
    // The caret keeps its position while the text after it moves up, so a repaint takes the place
    // of MoveCaret.
    if (CaretPos < Length && DeleteAt(CaretPos, 1))
        Invalidate();
}

int GTextView::HomeTarget() const
{
    const GTextLine *row = RowAt(CaretPos);
    if (!row)
        return -1;
    int n = 0;
    while (n < row->RowLen && IsBlankAt(Text(), row->RowStart + n))
        ++n;
    // Home switches between the first non-blank and the row start. In a row that starts at 100
    // with 4 blanks, a caret at 110 goes to 104, then to 100, then back to 104.
    return row->RowStart + n == CaretPos ? row->RowStart : row->RowStart + n;
}

int GTextView::RowMoveTarget(int rows) const
{
    int index = 0;
    const GTextLine *row = RowAt(CaretPos, &index);
    if (!row)
        return -1;
    // One row up or down needs that row; a page goes as far as there are rows.
    const int target = std::clamp(index + rows, 0, int(Rows.size()) - 1);
    // On the first row, Up asks for index -1, which the clamp turns into 0; the mismatch gives -1
    // and the caret stays where it is.
    if (std::abs(rows) == 1 && target != index + rows)
        return -1;
    const GTextLine &to = Rows[std::size_t(target)];
    // The column is a byte offset, not a pixel position. From offset 12 the caret lands at the end
    // of a row of 5 bytes.
    return to.RowStart + std::min(CaretPos - row->RowStart, to.RowLen);
}

bool GTextView::OnKeyCode(GKey &k)
{
    const bool shift = k.Shift(), ctrl = k.Ctrl();
    const int lo = std::min(SelFrom, SelTo), hi = std::max(SelFrom, SelTo);
    // A negative target means there is nowhere to go. The key still counts as handled, so the
    // lambda returns true either way.
    auto move = [&](int pos) {
        if (pos >= 0)
            MoveCaret(pos, shift, false);
        return true;
    };
    switch (k.Code & 0xFF)
    {
    case GVK_LEFT:
        // Without Shift an arrow does not step from the caret but goes to the end of the selection
        // on its own side.
        if (HasSelection() && !shift)
            return move(lo);
        return CaretPos > 0 ? move(ctrl ? WordLeft(Text(), CaretPos) : CaretPos - 1) : true;
    case GVK_RIGHT:
        if (HasSelection() && !shift)
            return move(hi);
        return CaretPos < Length ? move(ctrl ? WordRight(Text(), CaretPos) : CaretPos + 1) : true;
    case GVK_UP: return move(RowMoveTarget(-1));
    case GVK_DOWN: return move(RowMoveTarget(1));
    case GVK_PRIOR: return move(RowMoveTarget(-VisibleRows()));
    case GVK_NEXT: return move(RowMoveTarget(VisibleRows()));
    case GVK_HOME: return move(ctrl ? 0 : HomeTarget());
    case GVK_END:
    {
        const GTextLine *row = RowAt(CaretPos);
        return move(ctrl ? Length : row ? row->RowStart + row->RowLen : -1);
    }
    case GVK_INSERT:
        if (ctrl)
            CopyToClipboard();
        else if (shift)
            PasteFromClipboard();
        return ctrl || shift;
    case GVK_DELETE: DeleteKey(shift); return true;
    default: break;
    }
    // Keys without Ctrl are left unhandled here; their text arrives as character events.
    if (!ctrl)
        return false;
    if (k.Code == GVK_RETURN)
    {
        OnEnterKey(k);
        return true;
    }
    return OnCtrlLetter(k.Code & 0xFF);
}

bool GTextView::OnCtrlLetter(int letter)
{
    switch (letter)
    {
    case 'A':
    case 'a':
        SelFrom = 0;
        SelTo = Length;
        Invalidate();
        return true;
    case 'C':
    case 'c': CopyToClipboard(); return true;
    case 'X':
    case 'x': CutToClipboard(); return true;
    case 'V':
    case 'v': PasteFromClipboard(); return true;
    case 'F':
    case 'f': OpenFind(); return true;
    case 'H':
    case 'h': OpenReplace(); return true;
    case 'G':
    case 'g': GoToRow(); return true;
    default: return false;
    }
}

void GTextView::GoToRow()
{
    GInput input(this, "", "Goto line:", "Text");
    int number = 0;
    if (input.DoModal() != 1 || !ParseRowNumber(input.GetStr(), number))
        return;
    // The number counts rows from 1 as they are wrapped, so a long line takes up several. Numbers
    // outside the rows leave the caret alone.
    if (number >= 1 && number <= int(Rows.size()))
        MoveCaret(Rows[std::size_t(number - 1)].RowStart, false, false);
}
