// Finding and replacing in the bytes of a text view, by the choices of its
// find and replace dialogs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct FindOptions
{
    std::string What;  // bytes in the view's code page; an empty text matches nowhere
    bool MatchCase = false;   // else ASCII letters match in either case
    bool WholeWords = false;  // only matches that cut no word (WordAt's rule)
};

// The len bytes at at cut no word that a double click would select: at each
// end, the byte inside the match or the byte outside it is a delimiter. The
// start and the end of the text count as delimiters.
bool IsWholeWordAt(std::string_view text, int at, int len);

// The bytes [at, at + len) are a match.
bool IsMatchAt(std::string_view text, int at, int len, const FindOptions &options);

// The start of the first match at from or after it; -1 for none.
int FindFrom(std::string_view text, int from, const FindOptions &options);

// The part of a text that replacing every match changes: the bytes [From, To)
// of the old text become Bytes.
struct ReplacedSpan
{
    int From = 0;
    int To = 0;
    std::string Bytes;
    int Count = 0;  // matches replaced; -1 when Bytes would grow beyond the limit
};

// Replaces the matches left to right, never overlapping; the inserted text is
// not searched again.
ReplacedSpan ReplaceEveryMatch(std::string_view text, const FindOptions &options, std::string_view with,
                               std::size_t limit);
