// Checks a division of a text into rows against the rules every wrap keeps.
#pragma once

#include <string>
#include <vector>

#include "textview/GTextLine.h"

struct WrapFont
{
    const int *widths;  // whole-pixel advances by byte
    int tabSize;
    int leftMargin;
    int rowHeight;
};

// Empty when the rows keep every rule, else a description of the first broken one.
std::string CheckWrapInvariants(const std::string &text, const std::vector<GTextLine> &rows, const WrapFont &font);
