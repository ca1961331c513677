// The enlargement of the magnifier: every pixel of a small surface becomes a
// square of zoom by zoom pixels of a big one, optionally with grid lines.
#pragma once

#include <optional>

#include "zul/core/GColour.h"

class GSurface;

// Fills all of to (which has from's depth) with from enlarged zoom times from
// its top left corner; squares reaching past to's edges are cut off. With a
// grid colour (a raw value of to's depth), the last row and column of every
// square take that colour. Draws the same pixels as filling one rectangle per
// pixel and drawing the grid lines afterwards, one row of squares at a time.
void ZoomEnlarge(GSurface &to, const GSurface &from, int zoom, std::optional<COLOUR> grid);
