// Finding and replacing text through the find and replace dialogs.
#include <algorithm>
#include <climits>
#include <string>

#include "textview/CodePageText.h"
#include "textview/GTextView.h"
#include "textview/TextFind.h"

bool GTextView::DialogFindOptions(FindOptions &options) const
{
    // The dialog holds Unicode text; the view holds bytes in its code page.
    options.What = Utf8ToCodePage(FindStr(), CodePageIndex);
    options.MatchCase = CaseSensitive();
    options.WholeWords = WholeWords();
    // A character the code page cannot hold is never in the text (and must
    // not match the '?' that stands for it).
    return !options.What.empty() && CodePageToUtf8(options.What, CodePageIndex) == FindStr();
}

bool GTextView::OnFindNext()
{
    FindOptions options;
    if (!DialogFindOptions(options))
        return false;
    const int at = FindFrom(Text(), CaretPos, options);
    if (at < 0)
        return false;
    // The match selected, the caret at its end: the next request goes on after it.
    MoveCaret(at, false, false);
    MoveCaret(at + int(options.What.size()), true, false);
    return true;
}

bool GTextView::OnReplaceNext()
{
    FindOptions options;
    if (!DialogFindOptions(options))
        return false;
    const int lo = std::min(SelFrom, SelTo), hi = std::max(SelFrom, SelTo);
    // Only a match the user can see selected is replaced; otherwise this
    // first finds one.
    if (HasSelection() && IsMatchAt(Text(), lo, hi - lo, options))
    {
        const std::string with = UnicodeToText(ReplaceStr());
        if (ReplaceAt(lo, hi - lo, with.data(), int(with.size())))
            MoveCaret(lo + int(with.size()), false, true);
    }
    return OnFindNext();
}

int GTextView::OnReplaceAll()
{
    FindOptions options;
    if (!DialogFindOptions(options))
        return 0;
    const std::string with = UnicodeToText(ReplaceStr());
    // A text that could never fit the view is refused before it is gathered.
    const std::size_t limit = std::size_t(std::max(0, INT_MAX - 2 * CapacityStep - Length));
    ReplacedSpan span = ReplaceEveryMatch(Text(), options, with, limit);
    if (span.Count <= 0)
        return span.Count;
    // One change: one re-wrap, one link scan, one notification.
    if (!ReplaceAt(span.From, span.To - span.From, span.Bytes.data(), int(span.Bytes.size())))
        return -1;
    MoveCaret(span.From + int(span.Bytes.size()), false, true);
    return span.Count;
}
