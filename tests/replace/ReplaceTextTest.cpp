// Replacing in a buffer: whole words, case, overlaps and the ends of the text.
#include "replace/ReplaceText.h"

#include <gtest/gtest.h>

namespace {

struct TextCase
{
    const char *text, *find, *replace;
    bool wholeWords, matchCase;
    std::int64_t count;
    const char *expected;  // null when nothing is replaced
};

const TextCase TextCases[] = {
    {"cat concat cat_x (cat)", "cat", "dog", true, true, 2, "dog concat cat_x (dog)"},
    {"cat concat cat_x (cat)", "cat", "dog", false, true, 4, "dog condog dog_x (dog)"},
    {"cat", "cat", "dog", true, true, 1, "dog"},                // the whole text is a word
    {"cat sat", "cat", "dog", true, true, 1, "dog sat"},        // bounded at the start
    {"sat cat", "cat", "dog", true, true, 1, "sat dog"},        // and at the end
    {"cat9 9cat", "cat", "dog", true, true, 0, nullptr},        // digits are word characters
    {"Foo FOO foo fOo", "Foo", "Bar", false, false, 4, "Bar Bar Bar Bar"},
    {"Foo FOO foo", "Foo", "Bar", false, true, 1, "Bar FOO foo"},
    {"xFOOx FOO", "foo", "bar", true, false, 1, "xFOOx bar"},
    {"aaa", "a", "aa", false, true, 3, "aaaaaa"},               // inserted text is not searched again
    {"aaa", "a", "aa", true, true, 0, nullptr},
    {"aaaa", "aa", "b", false, true, 2, "bb"},                  // occurrences never overlap
    {"café caf", "caf", "tea", true, true, 1, "café tea"},      // a UTF-8 letter is a word byte
    {"über", "ber", "x", true, true, 0, nullptr},
    {"a . b", ".", "-", true, true, 1, "a - b"},                // a needle of no word bytes
    {"no match here", "zebra", "x", false, false, 0, nullptr},
    {"1x2X3", "x", "", false, false, 2, "123"},
    {"zZz", "Z", "y", false, false, 3, "yyy"},
    {"@@a@", "@a", "!", false, false, 1, "@!@"},                // a first byte that is not a letter
};

TEST(ReplaceText, Cases)
{
    for (const TextCase &c : TextCases) {
        ReplaceOptions options{c.find, c.replace, c.wholeWords, c.matchCase};
        std::string out;
        EXPECT_EQ(ReplaceAll(c.text, options, out), c.count) << c.text << " / " << c.find;
        EXPECT_EQ(out, c.expected ? c.expected : "") << c.text << " / " << c.find;
    }
}

TEST(ReplaceText, LimitStopsAGrowingText)
{
    ReplaceOptions options{"a", "aaaa", false, true};
    std::string out;
    EXPECT_EQ(ReplaceAll("aaaa", options, out, 15), -1);
    out.clear();
    EXPECT_EQ(ReplaceAll("aaaa", options, out, 16), 4);
    EXPECT_EQ(out.size(), 16u);
}

TEST(ReplaceText, RareSecondCaseStaysLinear)
{
    // Many lower-case candidates and one upper-case one far away.
    std::string text(1 << 20, 'x');
    text += "XyZ";
    ReplaceOptions options{"xyz", "!", false, false};
    std::string out;
    EXPECT_EQ(ReplaceAll(text, options, out), 1);
    EXPECT_EQ(out.substr(out.size() - 2), "x!");
}

}  // namespace
