/*
 * Looks at windows over an X connection of its own: finds a viewable one by its exact title,
 * measures it and asks it to close. WaitForWindow, Geometry and RequestClose check for a display
 * that failed to open; FindMapped relies on its caller for that.
 */
#include "app/XWindowProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>

XWindowProbe::XWindowProbe(const std::string &display)
{
    display_ = XOpenDisplay(display.c_str());
}

XWindowProbe::~XWindowProbe()
{
    if (display_)
        XCloseDisplay(display_);
}

// Looks at direct children of parent and not deeper; 0 means none matched. The name and the child
// list are allocated by Xlib and freed here.
unsigned long XWindowProbe::FindMapped(unsigned long parent, const std::string &title)
{
    Window root, parentOut, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display_, parent, &root, &parentOut, &children, &count))
        return 0;
    unsigned long found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        char *name = nullptr;
        if (XGetWindowAttributes(display_, children[i], &attributes) &&
            attributes.map_state == IsViewable && XFetchName(display_, children[i], &name) && name) {
            if (title == name)
                found = children[i];
        }
        if (name)
            XFree(name);
    }
    if (children)
        XFree(children);
    return found;
}

unsigned long XWindowProbe::WaitForWindow(const std::string &title, int timeoutMs)
{
    if (!display_)
        return 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (unsigned long window = FindMapped(DefaultRootWindow(display_), title))
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

XWindowGeometry XWindowProbe::Geometry(unsigned long window)
{
    XWindowGeometry geometry;
    XWindowAttributes attributes;
    Window child;
    // A window's own x and y are relative to its parent, so its corner 0,0 is translated to the
    // root to get screen coordinates.
    if (display_ && XGetWindowAttributes(display_, window, &attributes) &&
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &geometry.x,
                              &geometry.y, &child)) {
        geometry.width = attributes.width;
        geometry.height = attributes.height;
    }
    return geometry;
}

bool XWindowProbe::RequestClose(unsigned long window)
{
    if (!display_)
        return false;
    // Asks as a window manager would, so the program can run its own close handling instead of
    // being cut off.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    bool sent = XSendEvent(display_, window, False, NoEventMask, &event) != 0;
    // Pushes the request out of Xlib's buffer, as no reply is awaited.
    XFlush(display_);
    return sent;
}
