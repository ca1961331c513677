// Word and line movements over the bytes of a text. In every class test the
// position just past the text (its terminating 0 byte) counts as a member.
#pragma once

#include <string_view>

// Space and tab.
bool IsBlankAt(std::string_view text, int pos);
// The library's white space (space, tab, CR, newline).
bool IsWhiteAt(std::string_view text, int pos);
// The 31 punctuation characters of word movement.
bool IsPunctuationAt(std::string_view text, int pos);
// The characters that end a word selected by a double click.
bool IsWordDelimiterAt(std::string_view text, int pos);

// Ctrl+Left from pos > 0 and Ctrl+Right from pos < size.
int WordLeft(std::string_view text, int pos);
int WordRight(std::string_view text, int pos);

// The word a double click at pos selects, as anchor and moving end: a
// delimiter byte alone is selected backwards (anchor after it). Never past
// the end of the text.
struct WordSpan
{
    int from = 0;
    int to = 0;
};
WordSpan WordAt(std::string_view text, int pos);

// Newline-delimited lines.
enum class LineBound
{
    NEXT_START = 1,  // start of the line after the one holding pos
    START = 2,       // start of the line holding pos (a newline at pos: the next line)
    END = 3,         // the newline ending the line, or the end of the text
};
int LogicalLine(std::string_view text, int pos, LineBound kind);
