// The pointer watcher: a thread that reads the pointer position ten times a
// second and, whenever it changed, runs the update (the main window's
// UpdateZoomView) on the user interface thread.
#pragma once

#include <functional>
#include <memory>

#include "magnifier/ScreenSource.h"
#include "zul/core/GThread.h"
#include "zul/gui/GRun.h"

class Watcher : public GThread
{
public:
    static constexpr int PeriodMs = 100;

    // On the user interface thread. Watches the real pointer unless a screen
    // is given (tests give their own).
    explicit Watcher(std::function<void()> update, std::unique_ptr<ScreenSource> screen = nullptr);
    // Drops updates still queued, stops the thread and waits for it.
    ~Watcher() override;

protected:
    // Runs until a stop is asked for. The update is posted to the user
    // interface thread, so it never runs beside a paint; at most one is on
    // its way, so updates never pile up, and the thread never waits for the
    // window.
    int Main() override;

private:
    std::unique_ptr<ScreenSource> screen_;
    GRun run_;
    GRunBatch<bool> moved_;
};
