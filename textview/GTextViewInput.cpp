// Input methods (IBus, Fcitx, dead keys and compose): what they commit goes
// in like pasted text; what is being composed is drawn at the caret.
#include <algorithm>
#include <string>

#include "textview/CodePageText.h"
#include "textview/GTextView.h"
#include "zul/gui/GFont.h"

namespace
{
// How far the text round the caret that input methods see reaches either way.
constexpr int SurroundingReach = 1024;
}  // namespace

void GTextView::OnTextInput(const GTextInput &in)
{
    if (in.ReplaceLength > 0 || in.ReplaceFrom != 0)
    {
        // The input method rewrites text before (or after) the caret.
        const std::string bytes = UnicodeToText(in.Commit);
        const int from = std::clamp(CaretPos + in.ReplaceFrom, 0, Length);
        const int len = std::clamp(in.ReplaceLength, 0, Length - from);
        if ((len > 0 || !bytes.empty()) && ReplaceAt(from, len, bytes.data(), int(bytes.size())))
            MoveCaret(from + int(bytes.size()), false, true);
    }
    else
    {
        TypeText(in.Commit);
    }
    if (in.Preedit.empty() && preedit_.empty())
        return;
    preedit_ = in.Preedit;
    preeditCaret_ = std::min(in.PreeditCaret, int(preedit_.size()));
    if (preedit_.empty())
        preeditFont_.reset();
    Invalidate();
}

int GTextView::CaretX(const GTextLine &row)
{
    return LeftMargin + MeasureRun(TextFont.get(), Buffer.get() + row.RowStart, CaretPos - row.RowStart, 0);
}

GFont *GTextView::PreeditFont()
{
    if (!preeditFont_ && TextFont)
    {
        // The composed text is Unicode, not yet in the code page: drawn as
        // UTF-8, underlined as input methods' text is everywhere.
        preeditFont_ = std::make_unique<GFont>(*TextFont);
        preeditFont_->CodePage(0);
        preeditFont_->Underline(true);
        preeditFont_->Create();
    }
    return preeditFont_.get();
}

GTextInputState GTextView::TextInputState()
{
    GTextInputState state;
    int index = 0;
    if (const GTextLine *row = RowAt(CaretPos, &index); row && TextFont)
    {
        int x = CaretX(*row);
        if (!preedit_.empty() && preeditCaret_ > 0)
            x += PreeditFont()->X(preedit_.c_str(), preeditCaret_);
        const int y = (index - ScrollPos()) * RowHeight;
        state.Caret = GRegion(x, y, x + 1, y + RowHeight - 1);
    }
    // The caret's line, as far as it reaches; every byte is one character.
    // Queries may come in the middle of an edit, with the caret not yet moved.
    const std::string_view text = Text();
    const int caret = std::clamp(CaretPos, 0, Length);
    const std::size_t newline = caret > 0 ? text.rfind('\n', std::size_t(caret - 1)) : text.npos;
    const int lineStart = newline == text.npos ? 0 : int(newline) + 1;
    const int lineEnd = int(std::min(text.find('\n', std::size_t(caret)), text.size()));
    const int from = std::max(lineStart, caret - SurroundingReach);
    const int to = std::min(lineEnd, caret + SurroundingReach);
    const int anchor = HasSelection() ? std::clamp(SelFrom == caret ? SelTo : SelFrom, from, to) : caret;
    auto utf8Length = [&](int end) {
        return int(CodePageToUtf8(text.substr(std::size_t(from), std::size_t(end - from)), CodePageIndex).size());
    };
    state.Surrounding = CodePageToUtf8(text.substr(std::size_t(from), std::size_t(to - from)), CodePageIndex);
    state.Cursor = utf8Length(caret);
    state.Anchor = utf8Length(anchor);
    return state;
}
