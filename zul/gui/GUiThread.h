// Carrying window operations over to the user interface thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// Every window operation may be called from any thread. Off the user interface
// thread it is handed to that thread and the caller waits for it. A caller that
// is a GThread gives up waiting as soon as it is asked to stop, so a user
// interface thread that is stopping it never deadlocks; the abandoned call is
// then skipped, or, if it already runs, finishes harmlessly: the function given
// here owns copies of everything it uses, never the caller's stack.
class GUiThread
{
public:
    // True on the user interface thread, and while no application object exists
    // (then everything runs where it is called).
    static bool IsCurrent();

    // Runs fn on the user interface thread and waits for it. Returns false when
    // the call was abandoned because the calling thread was asked to stop.
    static bool Call(std::function<void()> fn);

    // Runs a window object's teardown (a destructor taking the object out of
    // everything that points to it). Window objects are destroyed on the user
    // interface thread only: a worker never waits for its own teardown there,
    // and hands what it wants gone to that thread instead (Post). Elsewhere
    // this stops the program rather than leave a pointer to freed memory.
    static void Teardown(const std::function<void()> &fn);

    // Runs fn there and returns its result; fallback when the call was abandoned.
    template <class F, class R = std::invoke_result_t<F>>
    static R Get(F fn, R fallback = R())
    {
        if (IsCurrent())
            return fn();
        auto result = std::make_shared<std::optional<R>>();
        const bool done = Call([fn = std::move(fn), result]() mutable { result->emplace(fn()); });
        // An abandoned call may still be running and about to store its
        // result: the caller must not touch it then.
        return done ? std::move(**result) : std::move(fallback);
    }

    // Queues fn to run on the user interface thread later; never waits.
    static void Post(std::function<void()> fn);

    // Waits (on a worker) while the predicate is false, giving up when the
    // calling GThread is asked to stop; true when the predicate became true.
    static bool WaitFor(const std::function<bool()> &ready);
};
