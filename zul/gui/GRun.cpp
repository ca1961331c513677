/*
 * Holds the non-template part of a run: copies share one State, so ending the window's copy is
 * seen by the worker's copy and by messages already queued.
 */
#include "zul/gui/GRun.h"

#include "zul/gui/GUiThread.h"

GRun::GRun() : state_(std::make_shared<State>())
{
}

void GRun::End() const
{
    // Without the mutex, a worker could test ended, miss this notify and sleep on.
    std::lock_guard lock(state_->mutex);
    state_->ended = true;
    state_->endedNow.store(true, std::memory_order_release);
    state_->changed.notify_all();
}

bool GRun::Ended() const
{
    return state_->endedNow.load(std::memory_order_acquire);
}

void GRun::Post(std::function<void()> message) const
{
    GUiThread::Post([state = state_, message = std::move(message)] {
        // End runs on this thread too: a message that starts here is wanted.
        if (!state->endedNow.load(std::memory_order_acquire))
            message();
    });
}

void GRun::PostAnyway(std::function<void()> fn)
{
    GUiThread::Post(std::move(fn));
}

bool GRun::OnUserInterfaceThread()
{
    return GUiThread::IsCurrent();
}
