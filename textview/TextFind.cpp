/*
 * Searches bytes for a text and gathers the replacement of its matches into one span. FindFrom
 * looks for the next match, IsMatchAt tests one given place, and both consult IsWholeWordAt when
 * whole words are wanted. ReplaceEveryMatch restarts FindFrom at the end of each match.
 */
#include "textview/TextFind.h"

#include "textview/TextMotion.h"
#include "zul/core/ZulString.h"

bool IsWholeWordAt(std::string_view text, int at, int len)
{
    // Looking for "cat" in "concat", the bytes at 2 and 3 are both letters, so the start cuts a
    // word.
    const bool startCuts = !IsWordDelimiterAt(text, at - 1) && !IsWordDelimiterAt(text, at);
    const bool endCuts = !IsWordDelimiterAt(text, at + len - 1) && !IsWordDelimiterAt(text, at + len);
    return !startCuts && !endCuts;
}

bool IsMatchAt(std::string_view text, int at, int len, const FindOptions &options)
{
    // The range is checked before substr, which throws for a start past the end.
    if (options.What.empty() || at < 0 || len != int(options.What.size()) || std::size_t(at + len) > text.size())
        return false;
    const std::string_view here = text.substr(std::size_t(at), std::size_t(len));
    const bool same = options.MatchCase ? here == options.What : EqualIgnoringAsciiCase(here, options.What);
    return same && (!options.WholeWords || IsWholeWordAt(text, at, len));
}

int FindFrom(std::string_view text, int from, const FindOptions &options)
{
    const std::string_view what = options.What;
    if (what.empty() || from < 0)
        return -1;
    // A match that cuts a word is passed by one byte only, so one overlapping it can still be
    // found.
    for (std::size_t at = std::size_t(from);; ++at)
    {
        at = options.MatchCase ? text.find(what, at) : stristr(text, what, at);
        if (at == std::string_view::npos)
            return -1;
        if (!options.WholeWords || IsWholeWordAt(text, int(at), int(what.size())))
            return int(at);
    }
}

ReplacedSpan ReplaceEveryMatch(std::string_view text, const FindOptions &options, std::string_view with,
                               std::size_t limit)
{
    ReplacedSpan span;
    const int n = int(options.What.size());
    int at = FindFrom(text, 0, options);
    span.From = at;
    // Copying starts at the first match, leaving the bytes before it out. Replacing "a" by "xy" in
    // "b a-a c" gives From 2, To 5, Bytes "xy-xy" and Count 2.
    for (int copied = at; at >= 0; at = FindFrom(text, copied, options))
    {
        // Tested before appending, so Bytes does not pass the limit.
        if (span.Bytes.size() + std::size_t(at - copied) + with.size() > limit)
            return {0, 0, {}, -1};
        span.Bytes.append(text.substr(std::size_t(copied), std::size_t(at - copied)));
        span.Bytes.append(with);
        copied = span.To = at + n;
        ++span.Count;
    }
    if (span.Count == 0)
        span.From = 0;
    return span;
}
