/*
 * Compares, searches, copies and escapes text byte by byte, folding only ASCII letters so that
 * results do not depend on the locale. Both MatchStr overloads run the same wildcard template, and
 * MatchMask adds one special mask on top of it. The pointer versions accept null and stop at the
 * terminator, while the view versions go by length and so can carry zero bytes. No function keeps
 * state between calls.
 */
#include "zul/core/ZulString.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <system_error>

namespace
{

// The searcher's skip table is looked up by hash, so characters that compare equal must hash
// equal. Hashing 'A' and 'a' apart would make it jump over matches that differ only in case.
struct FoldedHash
{
    std::size_t operator()(char c) const { return std::hash<char>()(LowerAscii(c)); }
};

// Greedy matching that remembers only the last '*': on a mismatch the star
// swallows one more character. Linear in practice, no recursion.
template <typename Char>
bool MatchWildcard(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name)
{
    constexpr std::size_t none = std::basic_string_view<Char>::npos;
    std::size_t p = 0, n = 0;
    std::size_t starPattern = none, starName = 0;
    while (n < name.size())
    {
        // The star is tested before equality because a name may itself contain '*'. Taken as a
        // plain character, the pattern "*" would fail on the name "*x".
        if (p < pattern.size() && pattern[p] == Char('*'))
        {
            starPattern = p++;
            starName = n;
        }
        else if (p < pattern.size() && (pattern[p] == Char('?') || SameIgnoringAsciiCase(pattern[p], name[n])))
        {
            p++;
            n++;
        }
        else if (starPattern != none)
        {
            // Retry just after the star, with one more character given to it. For "*ab" on "aab",
            // 'b' fails against the second 'a', so starName becomes 1 and "ab" then matches from
            // there.
            p = starPattern + 1;
            n = ++starName;
        }
        else
        {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern may only be stars, each matching
    // nothing: "a*" matches "a", but "a?" does not.
    while (p < pattern.size() && pattern[p] == Char('*'))
        p++;
    return p == pattern.size();
}

}  // namespace

std::string NewStr(std::string_view text, std::ptrdiff_t length)
{
    if (length >= 0 && std::size_t(length) < text.size())
        text = text.substr(0, std::size_t(length));
    return std::string(text);
}

std::string NewStr(const char *text, std::ptrdiff_t length)
{
    if (!text)
        return {};
    if (length < 0)
        return std::string(text);
    // Stops at the terminator even when length says more.
    return std::string(text, ::strnlen(text, std::size_t(length)));
}

bool ValidStr(const char *text)
{
    return text && *text;
}

bool ValidStr(std::string_view text)
{
    return !text.empty();
}

bool MatchStr(std::string_view pattern, std::string_view name)
{
    return MatchWildcard(pattern, name);
}

bool MatchStr(std::u32string_view pattern, std::u32string_view name)
{
    return MatchWildcard(pattern, name);
}

const char *stristr(const char *haystack, const char *needle)
{
    if (!haystack || !needle)
        return nullptr;
    if (!*needle)
        return haystack;
    char first = LowerAscii(*needle);
    for (const char *at = haystack; *at; at++)
    {
        if (LowerAscii(*at) != first)
            continue;
        const char *h = at + 1;
        const char *n = needle + 1;
        while (*n && *h && SameIgnoringAsciiCase(*h, *n))
        {
            h++;
            n++;
        }
        if (!*n)
            return at;
        if (!*h)
            return nullptr;  // the rest of the haystack is shorter than the needle
    }
    return nullptr;
}

char *stristr(char *haystack, const char *needle)
{
    return const_cast<char *>(stristr(static_cast<const char *>(haystack), needle));
}

std::size_t stristr(std::string_view haystack, std::string_view needle, std::size_t from)
{
    // An offset equal to the size is allowed, and an empty needle is found there. A larger one
    // would form an iterator past the end.
    if (from > haystack.size())
        return std::string_view::npos;
    std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end(), FoldedHash(),
                                                SameIgnoringAsciiCase<char>);
    auto found = std::search(haystack.begin() + std::ptrdiff_t(from), haystack.end(), searcher);
    // An empty needle matches where the search starts, which can be the end itself, so reaching
    // the end means failure only for a non-empty needle.
    if (found == haystack.end() && !needle.empty())
        return std::string_view::npos;
    return std::size_t(found - haystack.begin());
}

bool MatchMask(std::string_view mask, std::string_view name)
{
    // As an ordinary pattern "*.*" needs a dot and would miss "Makefile".
    return mask == "*.*" || MatchStr(mask, name);
}

std::string PercentEncode(std::string_view text, std::string_view keep)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        // Plain char may be signed, and a negative value would index outside Hex. As unsigned,
        // byte 0xE9 splits into 14 and 9 and becomes "%E9".
        auto byte = static_cast<unsigned char>(c);
        bool plain = IsAsciiAlnum(c) || byte == '-' || byte == '.' || byte == '_' || byte == '~' ||
                     keep.find(c) != std::string_view::npos;
        if (plain)
        {
            out += c;
            continue;
        }
        out += '%';
        out += Hex[byte >> 4];
        out += Hex[byte & 15];
    }
    return out;
}

std::string LowerAsciiText(std::string_view text)
{
    std::string lower(text);
    for (char &c : lower)
        c = LowerAscii(c);
    return lower;
}

std::string ErrorText(int error)
{
    return std::error_code(error, std::generic_category()).message();
}
