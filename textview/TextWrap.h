// Dividing a text into rows at spaces and newlines.
#pragma once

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

// Appends the rows of text[0, length) to rows; text[length] must be 0.
// Rows break only at a space or before the word after a space or tab; the
// byte between two rows belongs to neither. One pass, each word measured at
// most twice. False when memory ran out: rows then hold those made so far.
bool WrapTextRows(const char *text, int length, const TextWrapMetrics &metrics, std::vector<GTextLine> &rows);
