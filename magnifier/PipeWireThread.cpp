#include "magnifier/PipeWireThread.h"

#include <mutex>
#include <unistd.h>

#include <pipewire/pipewire.h>

PipeWireThread::PipeWireThread(const char *threadName) : threadName_(threadName)
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

PipeWireThread::~PipeWireThread()
{
    if (loop_)
        pw_thread_loop_stop(loop_);
    if (stream_)
        pw_stream_destroy(stream_);
    if (core_)
        pw_core_disconnect(core_);
    if (context_)
        pw_context_destroy(context_);
    if (loop_)
        pw_thread_loop_destroy(loop_);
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
    if (loop_ || !(loop_ = pw_thread_loop_new(threadName_, nullptr)) ||
        !(context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0)) || pw_thread_loop_start(loop_) < 0)
    {
        if (fd >= 0)
            close(fd);
        if (properties)
            pw_properties_free(properties);
        return false;
    }
    Lock lock(*this);
    core_ = fd >= 0 ? pw_context_connect_fd(context_, fd, nullptr, 0) : pw_context_connect(context_, nullptr, 0);
    if (!core_)
    {
        if (properties)
            pw_properties_free(properties);
        return false;
    }
    stream_ = pw_stream_new(core_, streamName, properties);
    if (!stream_)
        return false;
    listener_ = std::make_unique<spa_hook>();
    pw_stream_add_listener(stream_, listener_.get(), &calls, this);
    return true;
}

pw_loop *PipeWireThread::Loop() const
{
    return pw_thread_loop_get_loop(loop_);
}

PipeWireThread::Lock::Lock(const PipeWireThread &thread) : loop_(thread.loop_)
{
    if (loop_)
        pw_thread_loop_lock(loop_);
}

PipeWireThread::Lock::~Lock()
{
    if (loop_)
        pw_thread_loop_unlock(loop_);
}
