/*
 * Copies a computed picture in place of a real desktop, and notes the position and size of each
 * copy for the test to check.
 */
#include "FakeScreen.h"

#include <algorithm>

#include "zul/core/GSurface.h"

bool FakeScreen::Pointer(int &x, int &y)
{
    if (PointerFails)
        return false;
    x = x_;
    y = y_;
    return true;
}

bool FakeScreen::Capture(GSurface &into, int left, int top)
{
    // Noted before the failure check, so a failed copy is recorded too.
    CaptureLeft = left;
    CaptureTop = top;
    CaptureWidth = into.X();
    CaptureHeight = into.Y();
    if (CaptureFails)
        return false;
    // Only the part on the desktop is drawn, and the rest of the surface keeps what it held. With
    // top at -19 the first row drawn is 19, which is desktop row 0.
    for (int y = std::max(0, -top); y < into.Y() && top + y < height_; y++)
    {
        for (int x = std::max(0, -left); x < into.X() && left + x < width_; x++)
        {
            into.Colour(Pattern(left + x, top + y), 24);
            into.Set(x, y);
        }
    }
    return true;
}
