// The pointer watcher: a thread that reads the pointer position ten times a
// second and, whenever it changed, runs the update (the main window's
// UpdateZoomView) on the user interface thread.
#pragma once

#include <functional>
#include <memory>

#include "magnifier/ScreenSource.h"
#include "zul/core/GThread.h"

class Watcher : public GThread
{
public:
    static constexpr int PeriodMs = 100;

    // Watches the real pointer unless a screen is given (tests give their own).
    explicit Watcher(std::function<void()> update, std::unique_ptr<ScreenSource> screen = nullptr);
    // Stops the thread and waits for it.
    ~Watcher() override;

protected:
    // Runs until a stop is asked for. The update is handed to the user
    // interface thread and waited for, so it never runs beside a paint and
    // never piles up; a stop abandons the wait.
    int Main() override;

private:
    std::function<void()> update_;
    std::unique_ptr<ScreenSource> screen_;
};
