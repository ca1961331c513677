// Names as rows show them, the pattern over characters, share addresses.
#include <gtest/gtest.h>

#include "search/SearchNames.h"

TEST(SearchNames, InvalidUtf8IsShownWithReplacementCharacters)
{
    struct Case
    {
        std::string bytes, shown;
    } cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},                       // valid UTF-8 stays
        {"caf\xE9.txt", "caf\xEF\xBF\xBD.txt"},               // Latin-1 byte
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},             // overlong '/'
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"end\xE2\x82", "end\xEF\xBF\xBD\xEF\xBF\xBD"},       // cut sequence
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},             // outside the BMP
    };
    for (const Case &c : cases)
        EXPECT_EQ(DisplayName(c.bytes), c.shown) << c.bytes;
}

TEST(SearchNames, QuestionMarkIsOneCharacterOfTheDecodedName)
{
    struct Case
    {
        const char *pattern, *name;
        bool matches;
    } cases[] = {
        {"caf?", "caf\xC3\xA9", true},          // é is one character, two bytes
        {"caf??", "caf\xC3\xA9", false},
        {"caf?.txt", "caf\xE9.txt", true},       // an invalid byte is one character too
        {"*.TXT", "Notes.txt", true},            // ASCII case ignored
        {"\xC3\xA9*", "\xC3\xA9t\xC3\xA9", true},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyy", false},
        {"*", "", true},
        {"", "anything", false},                 // an empty pattern finds nothing
        {"?", "\xF0\x9F\x98\x80", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NamePattern(c.pattern).Matches(c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST(SearchNames, ShareNamesAreEncodedInAddressesAndShownDecoded)
{
    std::string name = "100% #1? a b";
    std::string path = JoinPath("smb://server/share", name);
    EXPECT_EQ(path, "smb://server/share/100%25%20%231%3F%20a%20b");
    EXPECT_EQ(DisplayPath(path), "smb://server/share/" + name);
    EXPECT_EQ(SmbDecode("50%"), "50%");
    EXPECT_EQ(JoinPath("/", "vmlinuz"), "/vmlinuz");
    EXPECT_EQ(JoinPath("/home", "a b"), "/home/a b");  // local paths stay bytes
}

TEST(SearchNames, ShareOfAnAddressIsItsServerAndShare)
{
    struct Case
    {
        const char *path, *share;
    } cases[] = {
        {"smb://server/share/sub/dir", "smb://server/share"},
        {"SMB://server:445/share", "SMB://server:445/share"},
        {"smb://server/share/", "smb://server/share"},
        {"smb://server/", ""},  // a server names no share
        {"smb://workgroup", ""},
        {"smb://", ""},
        {"/home/share", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SmbShareOf(c.path), c.share) << c.path;
}
