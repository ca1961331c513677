#include "magnifier/Watcher.h"

#include "zul/gui/GUiThread.h"

Watcher::Watcher(std::function<void()> update, std::unique_ptr<ScreenSource> screen)
    : update_(std::move(update)), screen_(screen ? std::move(screen) : MakeScreenSource())
{
}

Watcher::~Watcher()
{
    Terminate();
}

int Watcher::Main()
{
    // A read that fails leaves the position as it was: it counts as unchanged.
    int lastX = 0, lastY = 0;
    screen_->Pointer(lastX, lastY);
    while (!StopRequested())
    {
        int x = lastX, y = lastY;
        if (screen_->Pointer(x, y) && (x != lastX || y != lastY))
        {
            lastX = x;
            lastY = y;
            if (update_)
                GUiThread::Call(update_);
        }
        WaitForStop(PeriodMs);
    }
    return 0;
}
