// A private X server for one test: Xvfb picks a free display number itself
// and reports it, so tests running side by side never collide.
#pragma once

#include "app/ChildProcess.h"

#include <string>

class XvfbServer
{
public:
    // Starts Xvfb with one 24-bit screen; Display() is empty when that failed.
    XvfbServer(int width = 1280, int height = 1024);
    const std::string &Display() const { return display_; }

private:
    ChildProcess server_;
    std::string display_;
};
