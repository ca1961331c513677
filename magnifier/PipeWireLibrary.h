// libpipewire, loaded when a Wayland desktop first hands the screen over
// (zul/core/LateLibrary.h): an X11 desktop never needs it, and linking it
// would map and bind it at every start.
#pragma once

#include <pipewire/pipewire.h>

struct PipeWireLibrary
{
    decltype(&pw_init) init = nullptr;
    decltype(&pw_thread_loop_new) thread_loop_new = nullptr;
    decltype(&pw_thread_loop_get_loop) thread_loop_get_loop = nullptr;
    decltype(&pw_thread_loop_start) thread_loop_start = nullptr;
    decltype(&pw_thread_loop_stop) thread_loop_stop = nullptr;
    decltype(&pw_thread_loop_destroy) thread_loop_destroy = nullptr;
    decltype(&pw_thread_loop_lock) thread_loop_lock = nullptr;
    decltype(&pw_thread_loop_unlock) thread_loop_unlock = nullptr;
    decltype(&pw_context_new) context_new = nullptr;
    decltype(&pw_context_destroy) context_destroy = nullptr;
    decltype(&pw_context_connect) context_connect = nullptr;
    decltype(&pw_context_connect_fd) context_connect_fd = nullptr;
    decltype(&pw_core_disconnect) core_disconnect = nullptr;
    decltype(&pw_properties_new) properties_new = nullptr;
    decltype(&pw_properties_free) properties_free = nullptr;
    decltype(&pw_stream_new) stream_new = nullptr;
    decltype(&pw_stream_destroy) stream_destroy = nullptr;
    decltype(&pw_stream_add_listener) stream_add_listener = nullptr;
    decltype(&pw_stream_connect) stream_connect = nullptr;
    decltype(&pw_stream_update_params) stream_update_params = nullptr;
    decltype(&pw_stream_dequeue_buffer) stream_dequeue_buffer = nullptr;
    decltype(&pw_stream_queue_buffer) stream_queue_buffer = nullptr;
};

// The library, loaded and initialised on the first call; none when it is
// missing. Any thread.
const PipeWireLibrary *PipeWire();
