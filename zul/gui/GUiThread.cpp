#include "zul/gui/GUiThread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QThread>

#include "zul/core/GThread.h"

namespace
{
// How often a waiting worker looks whether it was asked to stop.
constexpr auto StopPoll = std::chrono::milliseconds(2);

bool CallerStopping()
{
    GThread *self = GThread::Current();
    return self && self->StopRequested();
}

// A call handed to the user interface thread. Shared by the waiting worker and
// the queued event, so that either may be gone first.
struct PendingCall
{
    enum class State
    {
        Waiting,
        Running,
        Done,
        Abandoned
    };
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Waiting;
    std::function<void()> fn;

    void RunOnUi()
    {
        {
            std::lock_guard lock(mutex);
            if (state == State::Abandoned)
                return;
            state = State::Running;
        }
        fn();
        fn = nullptr;  // the captures die on this thread
        // Notified under the lock: the waiter cannot return, and drop the
        // last reference to this object, while the notification still runs.
        std::lock_guard lock(mutex);
        if (state == State::Running)
            state = State::Done;
        changed.notify_all();
    }

    bool Wait()
    {
        std::unique_lock lock(mutex);
        while (!changed.wait_for(lock, StopPoll, [this] { return state == State::Done; }))
        {
            if (CallerStopping())
            {
                // Skipped if it has not started; harmless if it runs now, as it
                // touches nothing of the caller's.
                state = State::Abandoned;
                return false;
            }
        }
        return true;
    }
};
}  // namespace

bool GUiThread::IsCurrent()
{
    QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

void GUiThread::Post(std::function<void()> fn)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
    {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

bool GUiThread::Call(std::function<void()> fn)
{
    if (IsCurrent())
    {
        fn();
        return true;
    }
    auto call = std::make_shared<PendingCall>();
    call->fn = std::move(fn);
    Post([call] { call->RunOnUi(); });
    return call->Wait();
}

bool GUiThread::WaitFor(const std::function<bool()> &ready)
{
    while (!ready())
    {
        if (CallerStopping())
            return false;
        std::this_thread::sleep_for(StopPoll);
    }
    return true;
}
