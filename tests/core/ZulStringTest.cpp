/*
 * Tests text helpers: wildcard matching, search and comparison without regard to case, copying,
 * and the test for a text that is present and not empty. One rule runs through the case-related
 * ones: A to Z and a to z are equal, while bytes beyond ASCII must match exactly. Several helpers
 * take both C strings and views, and the tests cover how the two forms differ on null pointers and
 * zero bytes.
 */
#include "zul/core/ZulString.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

namespace
{

struct MatchCase
{
    const char *pattern;
    const char *name;
    bool matches;
};

TEST(MatchStr, Table)
{
    // In "abbbc" the first star of "a*b*c" can take nothing and the second "bb"; "acb" fails
    // because no c follows the b. In UTF-8 Ü and ü are C3 9C and C3 BC, one bit apart just like A
    // and a, so folding by that bit alone would wrongly match them.
    const MatchCase cases[] = {
        {"*", "", true},
        {"*", "anything.txt", true},
        {"", "", true},
        {"", "a", false},
        {"*.cpp", "main.cpp", true},
        {"*.cpp", "MAIN.CPP", true},  // ASCII case is ignored
        {"*.CPP", "main.cpp", true},
        {"*.cpp", "main.cpp.bak", false},  // the whole name must match
        {"*.cpp", "main.c", false},
        {"main", "main.cpp", false},
        {"?", "a", true},
        {"?", "", false},
        {"?", "ab", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*.*", "readme", false},  // plain '.' must be there for MatchStr
        {"*.*", "a.b", true},
        {"a*b*c", "a-b-c", true},
        {"a*b*c", "abbbc", true},
        {"a*b*c", "acb", false},
        {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},  // no exponential backtracking
        {"**x", "x", true},
        {"x**", "x", true},
        {"Ü*", "ü-name", false},  // only ASCII letters fold
        {"photo?.jpg", "photo1.JPG", true},
        {"[ab].txt", "a.txt", false},  // no bracket sets
        {"[ab].txt", "[ab].txt", true},
    };
    for (const MatchCase &c : cases)
        EXPECT_EQ(MatchStr(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
}

TEST(MatchMask, StarDotStarMeansEveryName)
{
    // MatchMask treats "*.*" as matching names without a dot, where MatchStr insists on one. The
    // other masks here still have to cover the whole name.
    EXPECT_TRUE(MatchMask("*.*", "Makefile"));
    EXPECT_TRUE(MatchMask("*.*", "a.b"));
    EXPECT_TRUE(MatchMask("*.h", "x.H"));
    EXPECT_FALSE(MatchMask("*.h", "x.hpp"));
}

TEST(Stristr, FindsIgnoringCaseInBothForms)
{
    struct Case
    {
        const char *haystack;
        const char *needle;
        int at;  // -1: not found
    };
    // The first match wins even if a later one has the exact case: in "xFOOyfoo" it is 1, not 5.
    // For "aab" and "ab" the search must start again at the second a after failing at the first.
    const Case cases[] = {
        {"Hello World", "world", 6},
        {"Hello World", "WORLD", 6},
        {"Hello World", "o w", 4},
        {"abc", "", 0},
        {"", "a", -1},
        {"ab", "abc", -1},
        {"aab", "ab", 1},
        {"xFOOyfoo", "foo", 1},
        {"no match here", "zz", -1},
    };
    for (const Case &c : cases)
    {
        const char *found = stristr(c.haystack, c.needle);
        EXPECT_EQ(found ? int(found - c.haystack) : -1, c.at) << c.haystack << " / " << c.needle;
        // The pointer form returns a place in the haystack or null, the view form an offset or
        // npos; both are brought to -1 for "not found" so that one table serves the two.
        std::size_t offset = stristr(std::string_view(c.haystack), std::string_view(c.needle));
        EXPECT_EQ(offset == std::string_view::npos ? -1 : int(offset), c.at) << c.haystack << " / " << c.needle;
    }
    EXPECT_EQ(stristr(static_cast<const char *>(nullptr), "a"), nullptr);
    EXPECT_EQ(stristr("a", nullptr), nullptr);
}

TEST(Stristr, ViewFormSearchesFromAnOffsetAndPastZeroBytes)
{
    // The length 11 keeps what follows the zero byte. FOO starts at 4 and the last foo at 8, so a
    // search from 5 passes over the rest of FOO, and from 9 only "oo" remains. An offset beyond
    // the end finds nothing and is no error.
    std::string text("foo\0FOO foo", 11);
    EXPECT_EQ(stristr(text, "foo", 1), 4u);
    EXPECT_EQ(stristr(text, "foo", 5), 8u);
    EXPECT_EQ(stristr(text, "foo", 9), std::string_view::npos);
    EXPECT_EQ(stristr(text, "foo", 99), std::string_view::npos);
}

TEST(AsciiCase, FoldsOnlyAsciiCapitals)
{
    // The neighbours of both letter ranges, and letters beyond ASCII, stay.
    const std::pair<char, char> bytes[] = {{'A', 'a'}, {'Z', 'z'}, {'a', 'a'}, {'@', '@'}, {'[', '['},
                                           {'`', '`'}, {'{', '{'}, {'5', '5'}, {'\xC4', '\xC4'}};
    for (auto [in, out] : bytes)
        EXPECT_EQ(LowerAscii(in), out) << int(in);
    // The same folding holds for whole code points: Q changes, while letters beyond ASCII stay as
    // they are.
    EXPECT_EQ(LowerAscii(U'Q'), U'q');
    EXPECT_EQ(LowerAscii(U'\u00C4'), U'\u00C4');
    EXPECT_EQ(LowerAscii(U'\u0130'), U'\u0130');  // no dotted capital I becomes 'i'
    EXPECT_TRUE(IsAsciiLetter('Q') && IsAsciiLetter('q'));
    // Where char is signed, '\xE4' is negative, so the range checks have to hold for negative
    // values too.
    EXPECT_FALSE(IsAsciiLetter('[') || IsAsciiLetter('@') || IsAsciiLetter('\xE4'));
}

TEST(AsciiCase, EqualIgnoringCaseNeedsTheSameLength)
{
    EXPECT_TRUE(EqualIgnoringAsciiCase("SMB://", "smb://"));
    EXPECT_TRUE(EqualIgnoringAsciiCase("", ""));
    EXPECT_FALSE(EqualIgnoringAsciiCase("smb:/", "smb://"));
    EXPECT_FALSE(EqualIgnoringAsciiCase("[", "{"));  // one case bit apart, not letters
    // In Latin-1 these bytes are Ä and ä, but they count as different because no character set is
    // assumed.
    EXPECT_FALSE(EqualIgnoringAsciiCase("\xC4", "\xE4"));
}

TEST(AsciiCase, PrefixesAndLowerText)
{
    EXPECT_TRUE(StartsWithIgnoringAsciiCase("MailTo:ann@x", "mailto:"));
    EXPECT_TRUE(StartsWithIgnoringAsciiCase("http:/", "HTTP:/"));
    // A text shorter than the prefix cannot start with it, even if it agrees as far as it goes.
    EXPECT_FALSE(StartsWithIgnoringAsciiCase("http", "http:/"));
    EXPECT_FALSE(StartsWithIgnoringAsciiCase("\xC4x", "\xE4"));
    EXPECT_EQ(LowerAsciiText("NAS.Local:445\xC4"), "nas.local:445\xC4");
    EXPECT_TRUE(IsAsciiAlnum('0') && IsAsciiAlnum('9') && IsAsciiAlnum('Q') && IsAsciiAlnum('q'));
    // '/' and ':' are the direct neighbours of '0' and '9', so a range that is off by one shows up
    // here.
    EXPECT_FALSE(IsAsciiAlnum('/') || IsAsciiAlnum(':') || IsAsciiAlnum('_') || IsAsciiAlnum('\xE4'));
}

TEST(ErrorText, IsTheSystemsSentence)
{
    EXPECT_EQ(ErrorText(ENOSPC), "No space left on device");
}

TEST(NewStr, CopiesWholeOrPart)
{
    // The number is an upper limit, not an exact length. A null pointer gives an empty text.
    EXPECT_EQ(NewStr("hello"), "hello");
    EXPECT_EQ(NewStr("hello", 2), "he");
    EXPECT_EQ(NewStr("hi", 10), "hi");  // stops at the terminator
    EXPECT_EQ(NewStr(static_cast<const char *>(nullptr)), "");
    EXPECT_EQ(NewStr(std::string_view("abc"), 1), "a");
    // A std::string knows its own length, so the zero byte inside is copied, where the pointer
    // form would stop.
    EXPECT_EQ(NewStr(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(ValidStr, PresentAndNotEmpty)
{
    // Null and empty count the same, but a single space is content.
    EXPECT_TRUE(ValidStr("x"));
    EXPECT_FALSE(ValidStr(""));
    EXPECT_FALSE(ValidStr(static_cast<const char *>(nullptr)));
    EXPECT_FALSE(ValidStr(std::string()));
    EXPECT_TRUE(ValidStr(std::string(" ")));
}

}  // namespace
