// A thread object: a derived class overrides Main, the body, and starts it
// with Run(true).
//
// Stopping is cooperative: Terminate asks the body to stop and waits until it
// has returned; the body polls StopRequested (or sleeps in WaitForStop)
// between units of work. No thread is ever killed.
//
// Lifetime: the object must outlive its body. A derived class whose body may
// still be running when it is destroyed calls Terminate in its own destructor
// (the base destructor does it too, but then the derived part is gone).
// A thread that deletes itself (DeleteOnExit) is deleted by its own thread
// right after Main returns; nobody else may touch it after Run except through
// a pointer they know to be alive.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

class GThread
{
public:
    GThread() = default;
    virtual ~GThread();
    GThread(const GThread &) = delete;
    GThread &operator=(const GThread &) = delete;

    // Starts Main on a new thread when start is true; false if the thread was
    // already started or could not be created. A thread runs at most once.
    bool Run(bool start = true);

    // Asks the body to stop and waits until it has returned. From the body's
    // own thread it only asks. True once the body is not running.
    bool Terminate();
    // The same, waiting at most timeoutMs; false if the body is still running.
    bool Terminate(int timeoutMs);
    // For a body that may be stuck in a call it cannot leave (a network open):
    // asks it to stop and hands the object over to its own thread, which
    // deletes it when the body returns (at once if it already has). The
    // caller must forget the pointer.
    void Abandon();
    // For an owner that is going, from the user interface thread: asks the
    // worker to stop, waits at most waitMs, and abandons one still busy, which
    // then ends on its own. The user interface never waits longer than that.
    // What the worker still says to the owner reaches it only through a run
    // (GRun) that the owner ends first.
    static void Release(std::unique_ptr<GThread> worker, int waitMs);

    // Call before Run: the object deletes itself when Main returns.
    void DeleteOnExit(bool on);

    bool IsRunning() const;  // started and not yet returned
    bool IsExited() const;   // Main has returned
    int ExitCode() const;    // what Main returned, 0 before

    // For the body: true once a stop was asked for.
    bool StopRequested() const { return stop_.stop_requested(); }
    // For the body: the stop request, for waits that must end with it.
    std::stop_token StopToken() const { return stop_.get_token(); }
    // For the body: sleeps up to ms, waking early on a stop request.
    // Returns StopRequested().
    bool WaitForStop(int ms);

    // The GThread whose body runs on the calling thread, or null.
    static GThread *Current();
    // Waits until no body of any GThread is running, at most timeoutMs; true
    // when none is. Before the process exit destroys static objects, so that
    // a thread left to finish on its own never runs into destroyed ones.
    static bool WaitForAllBodies(int timeoutMs);

    // Lowers the calling thread's priority, and that of the threads it starts
    // afterwards, so that long background work (reading gigabytes, decoding
    // hundreds of images) never keeps the user interface's thread waiting for
    // a processor. A thread cannot raise it again.
    static void RunInBackground();

protected:
    virtual int Main() = 0;

private:
    enum class State
    {
        Idle,
        Running,
        Exited
    };

    void Body();
    bool OnOwnThread() const { return std::this_thread::get_id() == id_; }
    void JoinIfExited();
    // Waits under lock until the body is not running, for at most timeoutMs
    // (negative: no limit); true when it is not.
    bool WaitUntilStopped(std::unique_lock<std::mutex> &lock, int timeoutMs);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    std::thread::id id_;
    State state_ = State::Idle;
    std::stop_source stop_;
    bool deleteOnExit_ = false;
    int exitCode_ = 0;
};
