// A run of bytes of a text view drawn in its own font and colour.
#pragma once

#include "zul/core/GColour.h"

class GFont;
class GMouse;
class GTextView;

class GTextStyle
{
public:
    GTextStyle(GTextView *owner, int start, int length, GFont *font, COLOUR colour)
        : Owner(owner), RunStart(start), RunLen(length), RunFont(font), RunColour(colour)
    {
    }
    virtual ~GTextStyle() = default;

    // Acts on a click inside the run; true when it did something.
    virtual bool OpenOnClick(GMouse *m) { (void)m; return false; }
    // The cursor to show over the run (ZUL_CURSOR_*), 0 for the default.
    virtual int CursorShape() { return 0; }

    GTextView *Owner;
    int RunStart;
    int RunLen;
    GFont *RunFont;  // not owned
    COLOUR RunColour;
};
