#include "textview/TextMotion.h"

#include <algorithm>
#include <cstring>

#include "zul/core/ZulString.h"

namespace
{
constexpr char Punctuation[] = "!@#$%^&*()'\":;,.<>/?[]{}-=+\\|`~";
constexpr char WordDelimiters[] = " \t\n.,()[]<>=?/\\{}\"';:+-|!@#$%^&*";

unsigned char ByteAt(std::string_view text, int pos)
{
    return pos >= 0 && std::size_t(pos) < text.size() ? static_cast<unsigned char>(text[std::size_t(pos)]) : 0;
}

// strchr finds the terminating 0 too, which is what the classes want.
bool InSet(const char *set, unsigned char c)
{
    return std::strchr(set, c) != nullptr;
}

bool IsNewlineAt(std::string_view text, int pos)
{
    return ByteAt(text, pos) == '\n';
}
}  // namespace

bool IsBlankAt(std::string_view text, int pos)
{
    return InSet(" \t", ByteAt(text, pos));
}

bool IsWhiteAt(std::string_view text, int pos)
{
    return InSet(WhiteSpace, ByteAt(text, pos));
}

bool IsPunctuationAt(std::string_view text, int pos)
{
    return InSet(Punctuation, ByteAt(text, pos));
}

bool IsWordDelimiterAt(std::string_view text, int pos)
{
    return InSet(WordDelimiters, ByteAt(text, pos));
}

int WordLeft(std::string_view text, int p)
{
    const bool atWhite = IsWhiteAt(text, p);
    const bool prevWhite = IsWhiteAt(text, p - 1);
    if (!atWhite || IsNewlineAt(text, p))
        --p;
    while (p > 0 && IsBlankAt(text, p))
        --p;
    if (IsNewlineAt(text, p))
        return p > 1 ? p : std::max(0, p - 1);  // a newline at 0 must not give -1
    if (atWhite && prevWhite)
        return p > 0 ? p + 1 : p;
    // Back over a run of punctuation, or over a word up to white space or punctuation.
    const bool punctuation = IsPunctuationAt(text, p);
    while (p > 0)
    {
        --p;
        bool stops = punctuation ? !IsPunctuationAt(text, p) : IsWhiteAt(text, p) || IsPunctuationAt(text, p);
        if (stops)
            return p + 1;
    }
    return 0;
}

int WordRight(std::string_view text, int p)
{
    const int size = int(text.size());
    if (IsWhiteAt(text, p))
    {
        while (p < size && IsWhiteAt(text, p))
            ++p;
        return p;
    }
    if (IsPunctuationAt(text, p))
    {
        ++p;
    }
    else if (IsAsciiAlnum(ByteAt(text, p)))
    {
        while (p < size && IsAsciiAlnum(ByteAt(text, p)))
            ++p;
    }
    else
    {
        // An underscore or a byte above 0x7F would stop the caret for good:
        // go over the run of such bytes, as Ctrl+Left does.
        while (p < size && !IsWhiteAt(text, p) && !IsPunctuationAt(text, p) && !IsAsciiAlnum(ByteAt(text, p)))
            ++p;
    }
    if (p < size && IsWhiteAt(text, p) && !IsNewlineAt(text, p))
        ++p;
    return p;
}

WordSpan WordAt(std::string_view text, int pos)
{
    const int size = int(text.size());
    int start = 0;
    for (int p = pos; p >= 0; --p)
    {
        if (IsWordDelimiterAt(text, p))
        {
            start = p + 1;
            break;
        }
    }
    int end = pos;
    while (end < size && !IsWordDelimiterAt(text, end))
        ++end;
    // At the end of the text the terminating 0 is the delimiter: nothing follows it.
    return {std::min(start, size), std::min(end, size)};
}

int LogicalLine(std::string_view text, int pos, LineBound kind)
{
    const int size = int(text.size());
    switch (kind)
    {
    case LineBound::NEXT_START:
        while (pos < size && !IsNewlineAt(text, pos))
            ++pos;
        return pos + 1;
    case LineBound::START:
        if (pos <= 0)
            return pos;
        for (int p = pos; p > 0; --p)
        {
            if (IsNewlineAt(text, p))
                return p + 1;
        }
        return 0;
    case LineBound::END:
        if (pos >= size)
            return pos;
        while (pos < size && !IsNewlineAt(text, pos))
            ++pos;
        return pos;
    }
    return pos;
}
