// Word movement (Ctrl+Left, Ctrl+Right), the word a double click selects and
// the bounds of newline-delimited lines, over texts with blanks, newlines,
// punctuation, underscores and bytes above 0x7F.
#include <gtest/gtest.h>

#include <string>

#include "textview/TextMotion.h"

namespace
{
struct WordCase
{
    const char *text;
    int from;
    int left;   // -1: not asked (from is 0)
    int right;  // -1: not asked (from is the end)
};

// Worked out by hand from the movement rules, one step at a time.
const WordCase WordCases[] = {
    {"foo bar", 0, -1, 4},
    {"foo bar", 2, 0, 4},
    {"foo bar", 3, 0, 4},
    {"foo bar", 4, 0, 7},
    {"foo bar", 7, 4, -1},
    {"a  b", 2, 0, 3},        // only one blank after a word is passed going right
    {"a  b", 3, 0, 4},
    {"a  b", 0, -1, 2},
    {"one\ntwo", 0, -1, 3},   // stops before the newline
    {"one\ntwo", 3, 0, 4},
    {"one\ntwo", 4, 3, 7},    // left from a line start: the end of the line above
    {"x = foo(bar);", 2, 0, 4},
    {"x = foo(bar);", 4, 2, 7},
    {"x = foo(bar);", 7, 4, 8},
    {"x = foo(bar);", 8, 7, 11},
    {"x = foo(bar);", 11, 8, 12},
    {"x = foo(bar);", 13, 11, -1},  // a run of punctuation is one step left
    {"foo_bar baz", 0, -1, 3},       // an underscore stops a word going right
    {"foo_bar baz", 3, 0, 4},        // and is passed from there, never a dead key
    {"foo_bar baz", 8, 0, 11},       // going left it belongs to the word
    {"\xE9t\xE9 ok", 0, -1, 1},
    {"\xE9t\xE9 ok", 2, 0, 4},
    {"\xE9t\xE9 ok", 4, 0, 6},
    {"\nx", 1, 0, 2},                // a newline at 0 gives 0, not -1
    {"a\n\nb", 3, 2, 4},
    {"a\n\nb", 2, 0, 3},
    {"a\n\nb", 1, 0, 3},
    {"a\t\tb", 3, 0, 4},
    {"a\t\tb", 0, -1, 2},
};

TEST(WordMotion, LeftAndRightFollowTheRules)
{
    for (const WordCase &c : WordCases)
    {
        SCOPED_TRACE(std::string("text \"") + c.text + "\" from " + std::to_string(c.from));
        if (c.left >= 0)
        {
            EXPECT_EQ(WordLeft(c.text, c.from), c.left);
        }
        if (c.right >= 0)
        {
            EXPECT_EQ(WordRight(c.text, c.from), c.right);
        }
    }
}

TEST(WordMotion, DoubleClickWord)
{
    struct Case
    {
        const char *text;
        int pos, from, to;
    } cases[] = {
        {"hello world", 2, 0, 5},       // the first word from position 0
        {"hello world", 8, 6, 11},
        {"hello world", 5, 6, 5},       // a delimiter alone, anchor after it
        {"a.b_c d", 2, 2, 5},           // underscore joins a word, '.' ends one
        {"hello", 5, 5, 5},             // at the very end: nothing past the text
        {"", 0, 0, 0},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.pos));
        WordSpan span = WordAt(c.text, c.pos);
        EXPECT_EQ(span.from, c.from);
        EXPECT_EQ(span.to, c.to);
    }
}

TEST(WordMotion, LogicalLineBounds)
{
    const std::string text = "ab\ncd\n\nef";  // lines start at 0, 3, 6, 7
    struct Case
    {
        int pos;
        LineBound kind;
        int expected;
    } cases[] = {
        {0, LineBound::NEXT_START, 3}, {4, LineBound::NEXT_START, 6}, {8, LineBound::NEXT_START, 10},
        {0, LineBound::START, 0},      {4, LineBound::START, 3},      {2, LineBound::START, 3},
        {6, LineBound::START, 7},      {9, LineBound::START, 7},      {1, LineBound::END, 2},
        {6, LineBound::END, 6},        {8, LineBound::END, 9},        {9, LineBound::END, 9},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.pos) + " kind " + std::to_string(int(c.kind)));
        EXPECT_EQ(LogicalLine(text, c.pos, c.kind), c.expected);
    }
}
}  // namespace
