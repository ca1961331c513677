/*
 * Runs a derived class's Main on a std::thread and settles who joins, detaches or deletes the
 * object when it ends. Run moves the state from Idle to Running and Body moves it on to Exited,
 * both under mutex_, which also guards deleteOnExit_ and the exit code. Terminate, Abandon and
 * Release request a stop, then either wait or hand the object to its own thread. A process-wide
 * count of bodies lets WaitForAllBodies wait even for threads whose objects are already gone.
 */
#include "zul/core/GThread.h"

#include <chrono>
#include <system_error>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace
{
// The bodies of all threads that have started and not yet ended. Never
// destroyed: a thread left to finish on its own may end after exit began.
struct Bodies
{
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
};

Bodies &AllBodies()
{
    static Bodies *bodies = new Bodies;
    return *bodies;
}

void BodyStarts()
{
    std::lock_guard lock(AllBodies().mutex);
    ++AllBodies().running;
}

void BodyEnds()
{
    Bodies &bodies = AllBodies();
    std::lock_guard lock(bodies.mutex);
    if (--bodies.running == 0)
        bodies.ended.notify_all();
}

}  // namespace

GThread::~GThread()
{
    // Before Run id_ names no thread, so an object that never started goes on to Terminate, which
    // returns at once.
    if (OnOwnThread())
    {
        // Deleted by its own body or by DeleteOnExit: there is nobody to join.
        if (thread_.joinable())
            thread_.detach();
        return;
    }
    Terminate();
}

bool GThread::Run(bool start)
{
    if (!start)
        return false;
    std::lock_guard lock(mutex_);
    if (state_ != State::Idle)
        return false;
    // Counted before the thread exists, so that WaitForAllBodies cannot miss one just starting.
    // The catch takes the count back and the state stays Idle, so Run may be tried again.
    BodyStarts();
    try
    {
        // The lock is held until thread_ is assigned, so that Body never sees
        // it half made when it detaches itself.
        thread_ = std::thread(&GThread::Body, this);
    }
    catch (const std::system_error &)
    {
        BodyEnds();
        return false;
    }
    id_ = thread_.get_id();
    state_ = State::Running;
    return true;
}

namespace
{
thread_local GThread *currentThread = nullptr;
}  // namespace

bool GThread::WaitUntilStopped(std::unique_lock<std::mutex> &lock, int timeoutMs)
{
    auto stopped = [this] { return state_ != State::Running; };
    if (timeoutMs < 0)
    {
        changed_.wait(lock, stopped);
        return true;
    }
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), stopped);
}

GThread *GThread::Current()
{
    return currentThread;
}

void GThread::Body()
{
    {
        // Wait until Run has finished publishing the thread.
        std::lock_guard lock(mutex_);
    }
    currentThread = this;
    int code = Main();
    currentThread = nullptr;
    bool deleteNow;
    {
        // Abandon takes the same lock: either it sees Running and leaves the delete to Body, or it
        // sees Exited and deletes the object itself, never both.
        std::lock_guard lock(mutex_);
        exitCode_ = code;
        state_ = State::Exited;
        deleteNow = deleteOnExit_;
        if (deleteNow)
            thread_.detach();
        else
            changed_.notify_all();
    }
    if (deleteNow)
        delete this;
    // Touches no member, as the object may be gone. Coming last, it makes the count cover a
    // destructor run by the delete above.
    BodyEnds();
}

bool GThread::WaitForAllBodies(int timeoutMs)
{
    Bodies &bodies = AllBodies();
    std::unique_lock lock(bodies.mutex);
    return bodies.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return bodies.running == 0; });
}

bool GThread::Terminate()
{
    // The request comes before the lock and the notify, so a body entering WaitForStop either sees
    // it in its check or is already waiting when the notify arrives.
    stop_.request_stop();
    std::unique_lock lock(mutex_);
    changed_.notify_all();
    if (state_ != State::Running)
    {
        lock.unlock();
        JoinIfExited();
        return true;
    }
    if (OnOwnThread())
        return false;
    WaitUntilStopped(lock, -1);
    lock.unlock();
    JoinIfExited();
    return true;
}

bool GThread::Terminate(int timeoutMs)
{
    stop_.request_stop();
    std::unique_lock lock(mutex_);
    changed_.notify_all();
    if (OnOwnThread() && state_ == State::Running)
        return false;
    // A negative limit becomes 0, because WaitUntilStopped would take it as no limit.
    bool done = WaitUntilStopped(lock, timeoutMs < 0 ? 0 : timeoutMs);
    lock.unlock();
    if (done)
        JoinIfExited();
    return done;
}

void GThread::Abandon()
{
    stop_.request_stop();
    {
        std::lock_guard lock(mutex_);
        changed_.notify_all();
        if (state_ == State::Running)
        {
            deleteOnExit_ = true;
            return;
        }
    }
    // The lock is released by now: the destructor takes mutex_ again through Terminate.
    delete this;
}

void GThread::Release(std::unique_ptr<GThread> worker, int waitMs)
{
    if (!worker)
        return;
    // After a successful Terminate the unique_ptr deletes the worker on return; otherwise
    // release() gives up that ownership before Abandon takes over.
    if (!worker->Terminate(waitMs))
        worker.release()->Abandon();
}

void GThread::JoinIfExited()
{
    // Moving the handle out under the lock gives it to one caller only, so two callers never join
    // the same thread.
    std::thread finished;
    {
        std::lock_guard lock(mutex_);
        if (state_ == State::Exited && thread_.joinable())
            finished = std::move(thread_);
    }
    if (finished.joinable())
        finished.join();
}

void GThread::DeleteOnExit(bool on)
{
    std::lock_guard lock(mutex_);
    deleteOnExit_ = on;
}

bool GThread::IsRunning() const
{
    std::lock_guard lock(mutex_);
    return state_ == State::Running;
}

bool GThread::IsExited() const
{
    std::lock_guard lock(mutex_);
    return state_ == State::Exited;
}

int GThread::ExitCode() const
{
    std::lock_guard lock(mutex_);
    return exitCode_;
}

bool GThread::WaitForStop(int ms)
{
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(ms < 0 ? 0 : ms), [this] { return StopRequested(); });
    return StopRequested();
}

void GThread::RunInBackground()
{
    // Linux keeps a nice value per thread, inherited by threads it creates.
    constexpr int kBackgroundNice = 10;
    const auto thread = static_cast<id_t>(::gettid());
    // -1 is also a valid nice value, so only errno, cleared first, tells a failure. A nice of 0
    // becomes 10, while 15 is left alone.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && nice < kBackgroundNice)
        ::setpriority(PRIO_PROCESS, thread, kBackgroundNice);
}
