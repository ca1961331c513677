/*
 * Checks a thread class whose body is a virtual Main, from start to stop and deletion. The tests
 * supply the body as a function: one that listens for stop requests, or one that stays busy until
 * a flag is released. A flag set by the destructor shows when the object has gone, which matters
 * where a thread deletes itself and the test may no longer touch its pointer. The last tests cover
 * thread priority and waking a wait through the stop token.
 */
#include "zul/core/GThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <functional>
#include <memory>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace
{

using namespace std::chrono_literals;

// A thread whose body is given by the test; it records that it has gone.
class TestThread : public GThread
{
public:
    // The flag behind gone is written by the destructor, so it must outlive the thread object,
    // which may be deleted after the test has let go of it.
    explicit TestThread(std::function<int(TestThread &)> body, std::atomic<bool> *gone = nullptr)
        : body_(std::move(body)), gone_(gone)
    {
    }
    ~TestThread() override
    {
        // The running body uses body_ and steps, so it has to end before these members are
        // destroyed. The flag comes afterwards and therefore also says that the body has returned.
        Terminate();
        if (gone_)
            *gone_ = true;
    }
    std::atomic<int> steps{0};

protected:
    int Main() override { return body_(*this); }

private:
    std::function<int(TestThread &)> body_;
    std::atomic<bool> *gone_;
};

// The body works in small units until it is asked to stop.
int Worker(TestThread &self)
{
    while (!self.StopRequested())
    {
        self.steps++;
        std::this_thread::sleep_for(1ms);
    }
    return 42;
}

// A body that ignores stop requests until the test releases it, as one stuck
// in a call it cannot leave.
std::function<int(TestThread &)> StuckUntil(std::atomic<bool> &release)
{
    // The flag is captured by reference and must stay alive until the body has returned.
    return [&release](TestThread &) {
        while (!release)
            std::this_thread::sleep_for(1ms);
        return 0;
    };
}

// Polls for up to 10 seconds, so a condition that never comes true fails the test instead of
// hanging it.
bool WaitUntil(const std::function<bool()> &condition)
{
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

TEST(GThread, TerminateStopsTheBodyAndWaitsForIt)
{
    TestThread thread(Worker);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.IsExited());
    ASSERT_TRUE(thread.Run(true));
    EXPECT_FALSE(thread.Run(true));  // runs once only
    ASSERT_TRUE(WaitUntil([&] { return thread.steps > 3; }));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_TRUE(thread.Terminate());
    // Terminate returned, so the body has returned too.
    EXPECT_TRUE(thread.IsExited());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.ExitCode(), 42);
    // A body still running would add a step about every millisecond, so an unchanged count after
    // the pause confirms that it has stopped.
    int steps = thread.steps;
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(thread.steps, steps);
}

TEST(GThread, BodyThatEndsByItselfGivesItsExitCode)
{
    TestThread thread([](TestThread &) { return 7; });
    EXPECT_EQ(thread.ExitCode(), 0);
    ASSERT_TRUE(thread.Run(true));
    ASSERT_TRUE(WaitUntil([&] { return thread.IsExited(); }));
    EXPECT_EQ(thread.ExitCode(), 7);
    // Terminating a thread that has already finished succeeds and leaves nothing to wait for.
    EXPECT_TRUE(thread.Terminate());
}

TEST(GThread, CurrentIsTheObjectOfTheCallingBody)
{
    // The test's own thread has no GThread object, so there is no current one before or after the
    // run.
    EXPECT_EQ(GThread::Current(), nullptr);
    std::atomic<GThread *> seen{nullptr};
    TestThread thread([&](TestThread &) {
        seen = GThread::Current();
        return 0;
    });
    ASSERT_TRUE(thread.Run(true));
    // Waiting for the body here guarantees that seen has been set before it is compared.
    EXPECT_TRUE(thread.Terminate());
    EXPECT_EQ(seen, &thread);
    EXPECT_EQ(GThread::Current(), nullptr);
}

TEST(GThread, RunFalseStartsNothingAndAnUnstartedThreadIsDestroyedQuietly)
{
    TestThread thread(Worker);
    EXPECT_FALSE(thread.Run(false));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.Terminate());
}

TEST(GThread, WaitForStopWakesAtOnceOnTerminate)
{
    std::atomic<bool> stopped{false};
    TestThread thread([&](TestThread &self) {
        stopped = self.WaitForStop(60'000);
        return 0;
    });
    ASSERT_TRUE(thread.Run(true));
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(thread.Terminate());
    // The body would sleep for a minute; the generous limit still tells a wake-up from a wait that
    // ran its course.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_TRUE(stopped);
}

TEST(GThread, WaitForStopSleepsWhenNoStopIsAsked)
{
    // WaitForStop gives true for a stop and false when the time runs out, so exit code 2 means
    // that it slept the full 20 ms.
    TestThread thread([](TestThread &self) { return self.WaitForStop(20) ? 1 : 2; });
    ASSERT_TRUE(thread.Run(true));
    ASSERT_TRUE(WaitUntil([&] { return thread.IsExited(); }));
    EXPECT_EQ(thread.ExitCode(), 2);
}

TEST(GThread, TimedTerminateGivesUpOnABodyThatIgnoresStops)
{
    std::atomic<bool> release{false};
    TestThread thread(StuckUntil(release));
    ASSERT_TRUE(thread.Run(true));
    // A timed-out Terminate leaves the object usable and the thread running, so it can be called
    // again once the body is able to end.
    EXPECT_FALSE(thread.Terminate(20));
    EXPECT_TRUE(thread.IsRunning());
    release = true;
    EXPECT_TRUE(thread.Terminate(10'000));
    EXPECT_TRUE(thread.IsExited());
}

TEST(GThread, TerminateFromTheBodyDoesNotDeadlock)
{
    TestThread thread([](TestThread &self) {
        bool done = self.Terminate();
        // Exit code 3 is 2 + 1: Terminate returned false, since a body cannot wait for its own
        // end, and the stop request is visible.
        return done ? 1 : 2 + int(self.StopRequested());
    });
    ASSERT_TRUE(thread.Run(true));
    EXPECT_TRUE(thread.Terminate());
    EXPECT_EQ(thread.ExitCode(), 3);
}

TEST(GThread, SelfDeletingThreadDeletesItselfAfterItsBody)
{
    std::atomic<bool> gone{false};
    std::atomic<bool> release{false};
    auto *thread = new TestThread(StuckUntil(release), &gone);
    // Set before Run, so the choice is in place however early the body ends. From release on, the
    // object may vanish at any moment, and the test watches only the flag.
    thread->DeleteOnExit(true);
    ASSERT_TRUE(thread->Run(true));
    std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(gone);
    release = true;
    EXPECT_TRUE(WaitUntil([&] { return gone.load(); }));
}

TEST(GThread, AbandonedThreadIsDeletedWhenItsBodyReturns)
{
    std::atomic<bool> gone{false};
    std::atomic<bool> release{false};
    auto *thread = new TestThread(StuckUntil(release), &gone);
    ASSERT_TRUE(thread->Run(true));
    EXPECT_FALSE(thread->Terminate(5));
    // Abandon hands the object over to its own thread, so the pointer is not used after this line.
    thread->Abandon();
    EXPECT_FALSE(gone);
    release = true;
    EXPECT_TRUE(WaitUntil([&] { return gone.load(); }));
}

TEST(GThread, WaitForAllBodiesWaitsForAnAbandonedBodyToEnd)
{
    std::atomic<bool> gone{false};
    std::atomic<bool> release{false};
    auto *thread = new TestThread(StuckUntil(release), &gone);
    ASSERT_TRUE(thread->Run(true));
    thread->Abandon();
    EXPECT_FALSE(GThread::WaitForAllBodies(20));
    release = true;
    EXPECT_TRUE(GThread::WaitForAllBodies(60000));
    // Checked without waiting: WaitForAllBodies must cover the deletion of the abandoned object,
    // not just the return of its body.
    EXPECT_TRUE(gone);
}

TEST(GThread, ReleaseStopsAWorkerThatListensBeforeItReturns)
{
    std::atomic<bool> gone{false};
    auto thread = std::make_unique<TestThread>(Worker, &gone);
    ASSERT_TRUE(thread->Run(true));
    // The worker sees the request well within the limit, so the object is already deleted when
    // Release returns.
    GThread::Release(std::move(thread), 60000);
    EXPECT_TRUE(gone);
}

TEST(GThread, ReleaseAsksABusyBodyToStopAndLeavesItToEnd)
{
    std::atomic<bool> gone{false};
    std::atomic<bool> release{false};
    auto thread = std::make_unique<TestThread>(StuckUntil(release), &gone);
    // The unique_ptr is moved away below. This plain pointer stays valid only while the body is
    // held back, so it is last used before release is set.
    TestThread *busy = thread.get();
    ASSERT_TRUE(thread->Run(true));
    GThread::Release(std::move(thread), 5);
    // Still running, so still there: its body has not returned.
    EXPECT_TRUE(busy->StopRequested());
    EXPECT_FALSE(gone);
    release = true;
    EXPECT_TRUE(WaitUntil([&] { return gone.load(); }));
}

TEST(GThread, AbandoningAFinishedOrUnstartedThreadDeletesItAtOnce)
{
    std::atomic<bool> gone{false};
    auto *finished = new TestThread([](TestThread &) { return 0; }, &gone);
    ASSERT_TRUE(finished->Run(true));
    ASSERT_TRUE(WaitUntil([&] { return finished->IsExited(); }));
    // With no body left to wait for, the deletion happens inside the call, so the flag can be
    // checked directly.
    finished->Abandon();
    EXPECT_TRUE(gone);

    gone = false;
    (new TestThread(Worker, &gone))->Abandon();
    EXPECT_TRUE(gone);
}

TEST(GThread, ManyShortThreadsStartAndStopCleanly)
{
    for (int i = 0; i < 200; i++)
    {
        auto thread = std::make_unique<TestThread>(Worker);
        ASSERT_TRUE(thread->Run(true));
        // Odd rounds stop the thread twice, here and in the destructor. A stop may also arrive
        // before the body has begun its first step.
        if (i % 2)
            thread->Terminate();
        // Otherwise the destructor stops it.
    }
}

}  // namespace

TEST(GThread, BackgroundWorkRunsBelowTheCallerAndItsOwnThreadsInheritIt)
{
    // On Linux the nice value belongs to each thread, so passing the thread id reads that of the
    // caller.
    const auto niceOf = [] { return getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); };
    const int callerNice = niceOf();
    if (callerNice >= 10)
        GTEST_SKIP() << "the tests already run in the background";
    int workerNice = -100, startedNice = -100;
    // The change applies to the calling thread, so a separate one takes it and the test's own
    // priority stays as it was. Joining both threads makes their results readable below.
    std::thread([&] {
        GThread::RunInBackground();
        workerNice = niceOf();
        std::thread([&] { startedNice = niceOf(); }).join();
    }).join();
    // A higher nice value means a lower priority.
    EXPECT_GT(workerNice, callerNice);
    EXPECT_EQ(startedNice, workerNice);
    EXPECT_EQ(niceOf(), callerNice);
}

// A body waiting on something of its own (an answer from the window) wakes
// when it is asked to stop, without polling.
TEST(GThread, AStopWakesAWaitOnTheStopToken)
{
    std::mutex mutex;
    // The plain condition_variable has no wait that takes a stop token; this type does.
    std::condition_variable_any changed;
    std::atomic<bool> waiting{false};
    bool woke = false;
    TestThread thread([&](TestThread &self) {
        std::unique_lock lock(mutex);
        waiting = true;
        // The predicate is never true, so only a stop can end the wait, which then returns false
        // and sets woke. A stop that arrives just before the wait is not lost, because the token
        // is checked too.
        woke = !changed.wait(lock, self.StopToken(), [] { return false; });
        return 0;
    });
    ASSERT_TRUE(thread.Run(true));
    ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
    ASSERT_TRUE(thread.Terminate(10000));
    // woke needs no lock or atomic here, because Terminate has waited for the body that wrote it.
    EXPECT_TRUE(woke);
}
