// A PipeWire stream with a thread of its own: the connection to a daemon, the
// stream and its listener, made and torn down in the order PipeWire needs.
// The stream's events run on that thread.
#pragma once

#include <cstdint>
#include <memory>

struct pw_thread_loop;
struct pw_context;
struct pw_core;
struct pw_loop;
struct pw_properties;
struct pw_stream;
struct spa_hook;
struct spa_pod;

class PipeWireThread
{
public:
    // The thread's name has at most 15 characters.
    explicit PipeWireThread(const char *threadName);
    // Stops the thread first: no event runs while the rest goes.
    ~PipeWireThread();
    PipeWireThread(const PipeWireThread &) = delete;
    PipeWireThread &operator=(const PipeWireThread &) = delete;

    // What the stream's thread calls with Owner; any may be missing.
    struct Events
    {
        void *Owner = nullptr;
        void (*StateChanged)(void *owner, int old, int state, const char *error) = nullptr;
        void (*ParamChanged)(void *owner, std::uint32_t id, const spa_pod *param) = nullptr;
        void (*Process)(void *owner) = nullptr;
    };

    // Starts the thread, connects through the remote fd (taken over; -1 for
    // the user's own daemon) and makes a stream, still unconnected, with the
    // events. Takes over properties. False when PipeWire cannot be had.
    bool Open(int fd, const char *streamName, pw_properties *properties, const Events &events);
    pw_stream *Stream() const { return stream_; }
    // The thread's loop, once Open has succeeded.
    pw_loop *Loop() const;

    // Holds the thread's lock while it lives: calls on the stream from other
    // threads need it.
    class Lock
    {
    public:
        explicit Lock(const PipeWireThread &thread);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        pw_thread_loop *loop_;
    };

private:
    const char *threadName_;
    Events events_;
    pw_thread_loop *loop_ = nullptr;
    pw_context *context_ = nullptr;
    pw_core *core_ = nullptr;
    pw_stream *stream_ = nullptr;
    std::unique_ptr<spa_hook> listener_;
};
