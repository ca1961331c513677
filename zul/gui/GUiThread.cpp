#include "zul/gui/GUiThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <QCoreApplication>
#include <QEvent>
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
            if (state != State::Waiting)
                return;  // abandoned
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

// Counts the functions handed to Qt's queue. Qt's own queue lock is not
// instrumented: releasing here after an event is made and acquiring before
// one is looked at shows ThreadSanitizer the hand-over.
std::atomic<unsigned> handedOver{0};

// A function queued for the user interface thread.
class CallEvent : public QEvent
{
public:
    explicit CallEvent(std::function<void()> fn) : QEvent(Kind()), fn_(std::move(fn))
    {
        handedOver.fetch_add(1, std::memory_order_release);
    }
    // Also when the receiver goes with the event still queued: the function
    // is then destroyed unrun.
    ~CallEvent() override { handedOver.load(std::memory_order_acquire); }

    void Run() { fn_(); }

    static QEvent::Type Kind()
    {
        static const auto kind = QEvent::Type(QEvent::registerEventType());
        return kind;
    }

private:
    std::function<void()> fn_;
};

// Receives the queued functions on the user interface thread.
class Courier : public QObject
{
protected:
    bool event(QEvent *e) override
    {
        handedOver.load(std::memory_order_acquire);
        if (e->type() != CallEvent::Kind())
            return QObject::event(e);
        static_cast<CallEvent *>(e)->Run();
        return true;
    }
};

// One courier for the application object that exists now; it goes with it.
std::mutex courierMutex;
QCoreApplication *courierApp = nullptr;
Courier *courier = nullptr;

Courier *CourierOf(QCoreApplication *app)
{
    std::lock_guard lock(courierMutex);
    if (courierApp == app)
        return courier;
    auto *made = new Courier;
    made->moveToThread(app->thread());
    courierApp = app;
    courier = made;
    QObject::connect(app, &QObject::destroyed, [made] {
        {
            std::lock_guard lock(courierMutex);
            if (courier == made)
            {
                courier = nullptr;
                courierApp = nullptr;
            }
        }
        delete made;
    });
    return made;
}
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
    QCoreApplication::postEvent(CourierOf(app), new CallEvent(std::move(fn)));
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

void GUiThread::Teardown(const std::function<void()> &fn)
{
    if (!IsCurrent())
        qFatal("a window object was destroyed off the user interface thread");
    fn();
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
