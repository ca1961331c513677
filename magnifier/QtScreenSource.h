// The real desktop: the pointer from QCursor and copies grabbed from every
// screen that the copied rectangle touches.
#pragma once

#include "magnifier/ScreenSource.h"

class QtScreenSource : public ScreenSource
{
public:
    // The graphics device's depth, 32 when there is no graphics device.
    int Depth() override;
    // Read on the user interface thread, which owns the screens.
    bool Pointer(int &x, int &y) override;
    // Call on the user interface thread.
    bool Capture(GSurface &into, int left, int top) override;
};
