// Where the magnifier's pictures come from: the pointer position and copies
// of the desktop around it. The zoom view and the pointer watcher call it, so
// a test can put a screen of its own in place of the real one.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    // What the page should say about the screen beside or instead of the
    // colour; empty when there is nothing to say.
    virtual std::string Status() { return {}; }
    // Runs changed on the user interface thread when the status or the
    // ability to capture changes by itself; replaces an earlier one.
    virtual void OnChange(std::function<void()> /*changed*/) {}
};

enum class ScreenPath { Direct, Portal };

// How a program on the Qt platform, whose screens have these names, reads the
// screen: directly on X11, through the desktop's portal on Wayland, natively
// or through XWayland.
ScreenPath ChooseScreenPath(const std::string &platform, const std::vector<std::string> &screenNames);

// The screen of this desktop, by ChooseScreenPath. Call on the user interface
// thread.
std::unique_ptr<ScreenSource> MakeScreenSource();
