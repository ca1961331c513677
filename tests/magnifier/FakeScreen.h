// A desktop for the magnifier's tests: a known picture of a given size and
// depth, and a pointer the test moves. Safe to use from the watcher's thread.
#pragma once

#include <atomic>

#include "magnifier/ScreenSource.h"
#include "zul/core/GColour.h"

class FakeScreen : public ScreenSource
{
public:
    FakeScreen(int width, int height, int depth = 32) : width_(width), height_(height), depth_(depth) {}

    // The colour of desktop pixel (x, y): every pixel nearby differs.
    static COLOUR Pattern(int x, int y) { return Rgb24(x % 251, y % 241, (x * 7 + y * 3) % 256); }

    void MoveTo(int x, int y)
    {
        x_ = x;
        y_ = y;
    }
    std::atomic<bool> PointerFails{false};
    std::atomic<bool> CaptureFails{false};
    // Where the last copy started.
    std::atomic<int> CaptureLeft{0}, CaptureTop{0};
    std::atomic<int> CaptureWidth{0}, CaptureHeight{0};

    int Depth() override { return depth_; }
    bool Pointer(int &x, int &y) override;
    bool Capture(GSurface &into, int left, int top) override;

private:
    const int width_, height_, depth_;
    std::atomic<int> x_{0}, y_{0};
};
