/*
 * Builds a PipeWire connection in the order loop, context, thread, core, stream, listener, and
 * takes it down however far it got. The stream's events go through one static table of callbacks,
 * which finds the object by its user pointer and passes them to the owner's functions.
 */
#include "magnifier/PipeWireThread.h"

#include <unistd.h>

#include "magnifier/PipeWireLibrary.h"

PipeWireThread::PipeWireThread(const char *threadName) : threadName_(threadName)
{
}

PipeWireThread::~PipeWireThread()
{
    const PipeWireLibrary *pw = PipeWire();  // loaded when anything here was made
    // Open may have ended half-way, so each part is tested. Once the thread has stopped, the parts
    // go in reverse order of making; the listener's hook, a member, outlives the stream it hangs
    // on.
    if (loop_)
        pw->thread_loop_stop(loop_);
    if (stream_)
        pw->stream_destroy(stream_);
    if (core_)
        pw->core_disconnect(core_);
    if (context_)
        pw->context_destroy(context_);
    if (loop_)
        pw->thread_loop_destroy(loop_);
}

bool PipeWireThread::Open(int fd, const char *streamName, pw_properties *properties, const Events &events)
{
    static const pw_stream_events calls = [] {
        pw_stream_events e{};
        e.version = PW_VERSION_STREAM_EVENTS;
        e.state_changed = [](void *me, pw_stream_state old, pw_stream_state state, const char *error) {
            const Events &events = static_cast<PipeWireThread *>(me)->events_;
            if (events.StateChanged)
                events.StateChanged(events.Owner, old, state, error);
        };
        e.param_changed = [](void *me, std::uint32_t id, const spa_pod *param) {
            const Events &events = static_cast<PipeWireThread *>(me)->events_;
            if (events.ParamChanged)
                events.ParamChanged(events.Owner, id, param);
        };
        e.process = [](void *me) {
            const Events &events = static_cast<PipeWireThread *>(me)->events_;
            if (events.Process)
                events.Process(events.Owner);
        };
        return e;
    }();
    events_ = events;
    const PipeWireLibrary *pw = PipeWire();
    if (!pw || loop_ || !(loop_ = pw->thread_loop_new(threadName_, nullptr)) ||
        !(context_ = pw->context_new(pw->thread_loop_get_loop(loop_), nullptr, 0)) || pw->thread_loop_start(loop_) < 0)
    {
        // No connection has taken fd over yet. Once context_connect_fd is called, fd belongs to
        // the library, even on failure.
        if (fd >= 0)
            close(fd);
        if (properties)
            pw->properties_free(properties);
        return false;
    }
    // The thread already runs: the lock keeps it from handling the stream until the listener is in
    // place.
    Lock lock(*this);
    core_ = fd >= 0 ? pw->context_connect_fd(context_, fd, nullptr, 0) : pw->context_connect(context_, nullptr, 0);
    if (!core_)
    {
        if (properties)
            pw->properties_free(properties);
        return false;
    }
    // stream_new takes over properties, even when it fails.
    stream_ = pw->stream_new(core_, streamName, properties);
    if (!stream_)
        return false;
    listener_ = std::make_unique<spa_hook>();
    pw->stream_add_listener(stream_, listener_.get(), &calls, this);
    return true;
}

pw_loop *PipeWireThread::Loop() const
{
    const PipeWireLibrary *pw = PipeWire();
    return pw->thread_loop_get_loop(loop_);
}

PipeWireThread::Lock::Lock(const PipeWireThread &thread) : loop_(thread.loop_)
{
    // Before Open has made a loop there is nothing to lock.
    if (loop_)
        PipeWire()->thread_loop_lock(loop_);
}

PipeWireThread::Lock::~Lock()
{
    if (loop_)
        PipeWire()->thread_loop_unlock(loop_);
}
