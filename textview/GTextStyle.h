// A run of bytes of a text view drawn in its own font and colour.
#pragma once

#include <memory>

#include "zul/core/GColour.h"

class GFont;
class GMouse;
class GSubMenu;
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
    // Adds the run's items to a context menu; true when it added any.
    virtual bool FillMenu(GSubMenu *menu) { (void)menu; return false; }
    // Carries out a command of the items FillMenu added.
    virtual void DoMenuCommand(int id) { (void)id; }
    // The cursor to show over the run (ZUL_CURSOR_*), 0 for the default.
    virtual int CursorShape() { return 0; }
    // A copy that keeps the bytes it acts on, for a command that runs after
    // the text (and with it the view's runs) may have changed; null when the
    // run has nothing to act on.
    virtual std::unique_ptr<GTextStyle> Detached() const { return nullptr; }

    GTextView *Owner;
    int RunStart;
    int RunLen;
    GFont *RunFont;  // not owned
    COLOUR RunColour;
};
