// The pointer watcher against a pointer the test moves.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "FakeScreen.h"
#include "gui/GuiTestApp.h"
#include "magnifier/Watcher.h"
#include "zul/gui/GUiThread.h"

namespace
{
using Clock = std::chrono::steady_clock;

struct WatcherFixture : ::testing::Test
{
    WatcherFixture()
    {
        TestApp();
        auto fake = std::make_unique<FakeScreen>(100, 100);
        screen = fake.get();
        screen->MoveTo(10, 10);
        watcher = std::make_unique<Watcher>(
            [this] {
                offUiThread += GUiThread::IsCurrent() ? 0 : 1;
                ++updates;
            },
            std::move(fake));
    }

    // Lets the user interface thread run the handed-over updates until there
    // are `count` of them or ms have passed.
    void WaitForUpdates(int count, int ms)
    {
        auto start = Clock::now();
        while (updates < count && Clock::now() - start < std::chrono::milliseconds(ms))
            PumpEvents(5);
    }

    FakeScreen *screen = nullptr;
    std::atomic<int> updates{0}, offUiThread{0};
    std::unique_ptr<Watcher> watcher;
};

TEST_F(WatcherFixture, RestingPointerAsksForNothing)
{
    ASSERT_TRUE(watcher->Run(true));
    WaitForUpdates(1, 6 * Watcher::PeriodMs);
    EXPECT_EQ(updates, 0);
}

TEST_F(WatcherFixture, OnePixelEitherWayUpdatesOnceOnTheUserInterfaceThread)
{
    ASSERT_TRUE(watcher->Run(true));
    PumpEvents(2 * Watcher::PeriodMs);  // the first position is read
    screen->MoveTo(11, 10);
    WaitForUpdates(1, 2000);
    EXPECT_EQ(updates, 1);
    screen->MoveTo(11, 9);
    WaitForUpdates(2, 2000);
    EXPECT_EQ(updates, 2);
    WaitForUpdates(3, 3 * Watcher::PeriodMs);  // and then rests
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(offUiThread, 0);
}

TEST_F(WatcherFixture, FailedReadCountsAsUnchanged)
{
    ASSERT_TRUE(watcher->Run(true));
    PumpEvents(2 * Watcher::PeriodMs);
    screen->PointerFails = true;
    screen->MoveTo(50, 50);
    WaitForUpdates(1, 3 * Watcher::PeriodMs);
    EXPECT_EQ(updates, 0);
    screen->MoveTo(10, 10);
    screen->PointerFails = false;
    WaitForUpdates(1, 3 * Watcher::PeriodMs);
    EXPECT_EQ(updates, 0);
}

TEST_F(WatcherFixture, StopsPromptlyEvenWhileItsUpdateWaitsForTheUserInterface)
{
    ASSERT_TRUE(watcher->Run(true));
    PumpEvents(2 * Watcher::PeriodMs);
    // The update is handed over but this (the user interface) thread does not
    // run it: a stop that waited for it would never return.
    screen->MoveTo(20, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * Watcher::PeriodMs));
    watcher.reset();
    PumpEvents(50);  // the abandoned update is skipped
    EXPECT_EQ(updates, 0);
}

}  // namespace
