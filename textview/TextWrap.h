// Dividing a text into rows at spaces and newlines.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "textview/GTextLine.h"

struct TextWrapMetrics
{
    const int *widths = nullptr;  // 256 whole-pixel advances, by byte
    int tabSize = 1;              // tabs advance to multiples of this
    int available = 0;            // width a row may fill before it breaks
    int leftMargin = 0;           // x of every row's first byte
    int rowHeight = 1;
};

// Where a wrap begins and ends when only a part of the rows is made again.
// A wrap keeps no state from one row to the next, so it may begin at any row
// start, and once it reaches a row start from which the rest is known it may stop.
struct WrapPart
{
    int from = 0;           // a row start
    std::int64_t y = 0;     // that row's y
    std::function<bool(int)> stopAt;  // true for a row start where the wrap may stop
};

// Appends the rows of text[0, length) (from part->from when given) to rows;
// text[length] must be 0. Rows break only at a space or before the word
// after a space or tab; the byte between two rows belongs to neither. One
// pass, each word measured at most twice. False when memory ran out: rows
// then hold those made so far.
bool WrapTextRows(const char *text, int length, const TextWrapMetrics &metrics, std::vector<GTextLine> &rows,
                  WrapPart *part = nullptr);
