// The graphics device: the screen's size and colour depth. One object is
// constructed by the program and reached through Instance().
#pragma once

class GdcDevice
{
public:
    GdcDevice();
    ~GdcDevice();
    GdcDevice(const GdcDevice &) = delete;
    GdcDevice &operator=(const GdcDevice &) = delete;

    static GdcDevice *Instance();  // null when none exists

    int GetBits();  // bits per pixel of the screen (32 without a screen)
    int X();        // width of the primary screen in pixels
    int Y();        // height
};
