// The library's system colours, taken from the application palette.
#pragma once

#include "zul/core/GSurface.h"

// 0 window text, 1 dark, 2 mid, 3 midlight, 4 light, 5 shadow, 6 button,
// 7 disabled text (mid grey), 8 button text, 9 alternate base, 10 window
// (dialog background), 11 base (view background), 12 text, 13 highlight,
// 14 highlighted text, 15 tool tip base, 16 tool tip text, 17 link.
// Another index gives black. The result is a 24-bit colour value.
COLOUR ZulColour(int index);
