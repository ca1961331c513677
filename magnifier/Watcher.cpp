/*
 * Polls the pointer on its own thread and posts an update through moved_ when the position differs
 * from the last good reading.
 */
#include "magnifier/Watcher.h"

Watcher::Watcher(std::function<void()> update, std::unique_ptr<ScreenSource> screen)
    : screen_(screen ? std::move(screen) : MakeScreenSource()),
      moved_(run_, [update = std::move(update)](std::vector<bool> &&) {
          if (update)
              update();
      })
{
}

Watcher::~Watcher()
{
    run_.End();
    Terminate();
}

int Watcher::Main()
{
    // A read that fails leaves the position as it was: it counts as unchanged.
    int lastX = 0, lastY = 0;
    // This reading is only the baseline: a pointer that then stays still causes no update.
    screen_->Pointer(lastX, lastY);
    while (!StopRequested())
    {
        int x = lastX, y = lastY;
        if (screen_->Pointer(x, y) && (x != lastX || y != lastY))
        {
            lastX = x;
            lastY = y;
            moved_.Set(true);
        }
        WaitForStop(PeriodMs);
    }
    return 0;
}
