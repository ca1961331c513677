// Looks at top-level windows of an X display the way a window manager would:
// finds them by title, reads their geometry and asks them to close.
#pragma once

#include <string>

struct XWindowGeometry
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const XWindowGeometry &) const = default;
};

class XWindowProbe
{
public:
    explicit XWindowProbe(const std::string &display);
    ~XWindowProbe();
    XWindowProbe(const XWindowProbe &) = delete;
    XWindowProbe &operator=(const XWindowProbe &) = delete;

    bool Connected() const { return display_ != nullptr; }
    // A mapped window whose title is exactly title, waiting up to timeoutMs; 0 if none.
    unsigned long WaitForWindow(const std::string &title, int timeoutMs);
    // Position in root coordinates and size of the window.
    XWindowGeometry Geometry(unsigned long window);
    // Sends WM_DELETE_WINDOW, as a window manager does when its close button is pressed.
    bool RequestClose(unsigned long window);

private:
    unsigned long FindMapped(unsigned long parent, const std::string &title);
    struct _XDisplay *display_ = nullptr;
};
