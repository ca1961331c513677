// libpipewire, loaded when a Wayland desktop first hands the screen over
// (zul/core/LateLibrary.h): an X11 desktop never needs it, and linking it
// would map and bind it at every start.
#pragma once

#include "zul/core/LateLibrary.h"

#include <pipewire/pipewire.h>

// Each entry point the program calls, as F(member, symbol).
#define PIPEWIRE_FUNCTIONS(F) \
    F(init, pw_init) \
    F(thread_loop_new, pw_thread_loop_new) \
    F(thread_loop_get_loop, pw_thread_loop_get_loop) \
    F(thread_loop_start, pw_thread_loop_start) \
    F(thread_loop_stop, pw_thread_loop_stop) \
    F(thread_loop_destroy, pw_thread_loop_destroy) \
    F(thread_loop_lock, pw_thread_loop_lock) \
    F(thread_loop_unlock, pw_thread_loop_unlock) \
    F(context_new, pw_context_new) \
    F(context_destroy, pw_context_destroy) \
    F(context_connect, pw_context_connect) \
    F(context_connect_fd, pw_context_connect_fd) \
    F(core_disconnect, pw_core_disconnect) \
    F(properties_new, pw_properties_new) \
    F(properties_free, pw_properties_free) \
    F(stream_new, pw_stream_new) \
    F(stream_destroy, pw_stream_destroy) \
    F(stream_add_listener, pw_stream_add_listener) \
    F(stream_connect, pw_stream_connect) \
    F(stream_update_params, pw_stream_update_params) \
    F(stream_dequeue_buffer, pw_stream_dequeue_buffer) \
    F(stream_queue_buffer, pw_stream_queue_buffer)

struct PipeWireLibrary
{
    PIPEWIRE_FUNCTIONS(LATE_FUNCTION)
};

// The library, loaded and initialised on the first call; none when it is
// missing. Any thread.
const PipeWireLibrary *PipeWire();
