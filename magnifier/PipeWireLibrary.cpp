#include "magnifier/PipeWireLibrary.h"

#include "zul/core/LateLibrary.h"

namespace
{

const PipeWireLibrary *LoadPipeWire()
{
    static PipeWireLibrary pw;
    void *h = OpenLateLibrary("libpipewire-0.3.so.0");
    bool bound = h && BindLate(h, "pw_init", pw.init) && BindLate(h, "pw_thread_loop_new", pw.thread_loop_new) &&
                 BindLate(h, "pw_thread_loop_get_loop", pw.thread_loop_get_loop) &&
                 BindLate(h, "pw_thread_loop_start", pw.thread_loop_start) &&
                 BindLate(h, "pw_thread_loop_stop", pw.thread_loop_stop) &&
                 BindLate(h, "pw_thread_loop_destroy", pw.thread_loop_destroy) &&
                 BindLate(h, "pw_thread_loop_lock", pw.thread_loop_lock) &&
                 BindLate(h, "pw_thread_loop_unlock", pw.thread_loop_unlock) &&
                 BindLate(h, "pw_context_new", pw.context_new) &&
                 BindLate(h, "pw_context_destroy", pw.context_destroy) &&
                 BindLate(h, "pw_context_connect", pw.context_connect) &&
                 BindLate(h, "pw_context_connect_fd", pw.context_connect_fd) &&
                 BindLate(h, "pw_core_disconnect", pw.core_disconnect) &&
                 BindLate(h, "pw_properties_new", pw.properties_new) &&
                 BindLate(h, "pw_properties_free", pw.properties_free) &&
                 BindLate(h, "pw_stream_new", pw.stream_new) && BindLate(h, "pw_stream_destroy", pw.stream_destroy) &&
                 BindLate(h, "pw_stream_add_listener", pw.stream_add_listener) &&
                 BindLate(h, "pw_stream_connect", pw.stream_connect) &&
                 BindLate(h, "pw_stream_update_params", pw.stream_update_params) &&
                 BindLate(h, "pw_stream_dequeue_buffer", pw.stream_dequeue_buffer) &&
                 BindLate(h, "pw_stream_queue_buffer", pw.stream_queue_buffer);
    if (!bound)
        return nullptr;
    pw.init(nullptr, nullptr);
    return &pw;
}

}  // namespace

const PipeWireLibrary *PipeWire()
{
    static const PipeWireLibrary *library = LoadPipeWire();
    return library;
}
