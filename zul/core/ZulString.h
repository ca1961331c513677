// Text helpers: copies, presence tests, wildcard matching, case-insensitive
// search and the text of an error number. Case is folded for ASCII letters
// only, whatever the locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The characters that separate words in plain text.
inline constexpr char WhiteSpace[] = " \t\r\n";

// A copy of text, or of its first length bytes when length is not -1
// (clamped to the text). A null text gives an empty copy.
std::string NewStr(std::string_view text, std::ptrdiff_t length = -1);
std::string NewStr(const char *text, std::ptrdiff_t length = -1);

// True for a present, non-empty text.
bool ValidStr(const char *text);
bool ValidStr(std::string_view text);

// c with an ASCII capital made small; every other byte or character as it
// is. Unlike std::tolower, the same in every locale. Inline: hot loops call it.
template <typename Char>
constexpr Char LowerAscii(Char c)
{
    return c >= Char('A') && c <= Char('Z') ? Char(c - Char('A') + Char('a')) : c;
}

constexpr bool IsAsciiLetter(char c)
{
    return LowerAscii(c) >= 'a' && LowerAscii(c) <= 'z';
}

constexpr bool IsAsciiAlnum(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9');
}

template <typename Char>
constexpr bool SameIgnoringAsciiCase(Char a, Char b)
{
    return LowerAscii(a) == LowerAscii(b);
}

inline bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (!SameIgnoringAsciiCase(a[i], b[i]))
            return false;
    }
    return true;
}

inline bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// text with its ASCII capitals made small.
std::string LowerAsciiText(std::string_view text);

// True when the whole of name matches pattern: '*' stands for any run of
// characters (also none), '?' for any one character; ASCII case is ignored.
// Over bytes, or over characters for names decoded from UTF-8 (where '?' is
// one character of several bytes).
bool MatchStr(std::string_view pattern, std::string_view name);
bool MatchStr(std::u32string_view pattern, std::u32string_view name);

// The first place in the zero-terminated haystack where needle occurs,
// ignoring ASCII case, or null. An empty needle is found at the start.
const char *stristr(const char *haystack, const char *needle);
char *stristr(char *haystack, const char *needle);
// The same over views: the offset of the first occurrence at or after from,
// or std::string_view::npos.
std::size_t stristr(std::string_view haystack, std::string_view needle, std::size_t from = 0);

// MatchStr for listing masks, where "*.*" keeps its old meaning of every
// name, those without a dot included.
bool MatchMask(std::string_view mask, std::string_view name);

// text with every byte outside RFC 3986's unreserved set (letters, digits,
// "-._~") and outside keep written as %XX, upper-case hex. Bytes, not
// characters: a name that is not valid UTF-8 keeps every byte.
std::string PercentEncode(std::string_view text, std::string_view keep = {});

// The system's text for an error number ("No space left on device").
std::string ErrorText(int error);
