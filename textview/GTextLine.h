// One row of a text view: a run of bytes of the text and where it is drawn.
#pragma once

#include "zul/core/GRegion.h"

struct GTextLine
{
    int RowStart = 0;  // offset of the row's first byte
    int RowLen = 0;    // bytes in the row
    // Edges included, in document pixels: y from 0 at the top of the first
    // row, x from the view's left edge.
    GRegion RowRect;
};
