// Where the magnifier's pictures come from: the pointer position and copies
// of the desktop around it. The zoom view and the pointer watcher call it, so
// a test can put a screen of its own in place of the real one.
#pragma once

class GSurface;

class ScreenSource
{
public:
    virtual ~ScreenSource() = default;

    // Bits per pixel of the screen: the depth the copies are made in.
    virtual int Depth() = 0;
    // The pointer position in virtual desktop coordinates; false when it
    // cannot be read.
    virtual bool Pointer(int &x, int &y) = 0;
    // Copies the desktop pixels whose top left corner is at (left, top), as
    // many as the surface holds, into the surface at (0, 0). Pixels that lie
    // beyond every screen are left as they are. False when there is no
    // desktop to copy from.
    virtual bool Capture(GSurface &into, int left, int top) = 0;
};
