#include "magnifier/PipeWireStream.h"

#include <utility>
#include <unistd.h>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include "zul/core/LateLibrary.h"

namespace
{
// Room for the pointer's metadata with a bitmap of up to 256 by 256 pixels:
// the stream sends it whether or not we draw it.
constexpr std::uint32_t CursorMetaSize(std::uint32_t side)
{
    return sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + side * side * 4;
}

// libpipewire, loaded when a Wayland desktop first hands the screen over
// (zul/core/LateLibrary.h): an X11 desktop never needs it.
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
    decltype(&pw_stream_new) stream_new = nullptr;
    decltype(&pw_stream_destroy) stream_destroy = nullptr;
    decltype(&pw_stream_add_listener) stream_add_listener = nullptr;
    decltype(&pw_stream_connect) stream_connect = nullptr;
    decltype(&pw_stream_update_params) stream_update_params = nullptr;
    decltype(&pw_stream_dequeue_buffer) stream_dequeue_buffer = nullptr;
    decltype(&pw_stream_queue_buffer) stream_queue_buffer = nullptr;
};

PipeWireLibrary *LoadPipeWire()
{
    static PipeWireLibrary pw;
    void *h = OpenLateLibrary("libpipewire-0.3.so.0");
    bool bound = h &&
                 BindLate(h, "pw_init", pw.init) &&
                 BindLate(h, "pw_thread_loop_new", pw.thread_loop_new) &&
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
                 BindLate(h, "pw_stream_new", pw.stream_new) &&
                 BindLate(h, "pw_stream_destroy", pw.stream_destroy) &&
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

// None when the library is missing; initialised once. Any thread.
const PipeWireLibrary *PipeWire()
{
    static const PipeWireLibrary *library = LoadPipeWire();
    return library;
}

const spa_pod *FormatsWanted(spa_pod_builder &b)
{
    spa_rectangle size = SPA_RECTANGLE(1280, 1024), least = SPA_RECTANGLE(1, 1), most = SPA_RECTANGLE(16384, 16384);
    spa_fraction rate = SPA_FRACTION(30, 1), slowest = SPA_FRACTION(0, 1), fastest = SPA_FRACTION(1000, 1);
    return static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_CHOICE_ENUM_Id(5, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                               SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA),
        SPA_FORMAT_VIDEO_size, SPA_POD_CHOICE_RANGE_Rectangle(&size, &least, &most), SPA_FORMAT_VIDEO_framerate,
        SPA_POD_CHOICE_RANGE_Fraction(&rate, &slowest, &fastest)));
}
}  // namespace

PipeWireStream::PipeWireStream(std::shared_ptr<ScreenFrame> frame, std::function<void()> firstPicture,
                               std::function<void()> broken)
    : frame_(std::move(frame)), firstPicture_(std::move(firstPicture)), broken_(std::move(broken))
{
}

PipeWireStream::~PipeWireStream()
{
    const PipeWireLibrary *pw = PipeWire();  // loaded when anything here was made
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

bool PipeWireStream::Start(int fd, std::uint32_t node)
{
    const PipeWireLibrary *pw = PipeWire();
    if (!pw || loop_ || !(loop_ = pw->thread_loop_new("tarvel-screen", nullptr)) ||
        !(context_ = pw->context_new(pw->thread_loop_get_loop(loop_), nullptr, 0)) ||
        pw->thread_loop_start(loop_) < 0)
    {
        if (fd >= 0)
            close(fd);
        return false;
    }
    pw->thread_loop_lock(loop_);
    core_ = fd >= 0 ? pw->context_connect_fd(context_, fd, nullptr, 0) : pw->context_connect(context_, nullptr, 0);
    if (core_)
        stream_ = pw->stream_new(core_, "Tarvel magnifier",
                                pw->properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                  PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    bool connected = false;
    if (stream_)
    {
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.state_changed = [](void *self, pw_stream_state old, pw_stream_state state, const char *error) {
                OnStateChanged(self, old, state, error);
            };
            e.param_changed = OnParamChanged;
            e.process = OnProcess;
            return e;
        }();
        listener_ = std::make_unique<spa_hook>();
        pw->stream_add_listener(stream_, listener_.get(), &events, this);
        std::uint8_t buffer[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod *params[] = {FormatsWanted(b)};
        connected = pw->stream_connect(stream_, PW_DIRECTION_INPUT, node,
                                      pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params,
                                      1) == 0;
    }
    pw->thread_loop_unlock(loop_);
    if (!connected)
        failed_ = true;
    return connected;
}

void PipeWireStream::OnStateChanged(void *self, int old, int state, const char *)
{
    auto *me = static_cast<PipeWireStream *>(self);
    if (state == PW_STREAM_STATE_ERROR || (state == PW_STREAM_STATE_UNCONNECTED && old != state))
        me->Break();
}

void PipeWireStream::Break()
{
    if (!failed_.exchange(true) && broken_)
        broken_();
}

void PipeWireStream::OnParamChanged(void *self, std::uint32_t id, const spa_pod *param)
{
    auto *me = static_cast<PipeWireStream *>(self);
    if (id != SPA_PARAM_Format || !param)
        return;
    spa_video_info_raw info{};
    std::uint32_t type = 0, subtype = 0;
    if (spa_format_parse(param, &type, &subtype) < 0 || type != SPA_MEDIA_TYPE_video ||
        subtype != SPA_MEDIA_SUBTYPE_raw || spa_format_video_raw_parse(param, &info) < 0)
        return;
    me->format_ = info.format;
    me->width_ = int(info.size.width);
    me->height_ = int(info.size.height);

    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const spa_pod *params[3];
    params[0] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
        SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header))));
    params[1] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
        SPA_PARAM_META_size,
        SPA_POD_CHOICE_RANGE_Int(CursorMetaSize(64), CursorMetaSize(1), CursorMetaSize(256))));
    // Pixels this process can read: memory, not GPU buffers.
    params[2] = static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_dataType,
        SPA_POD_CHOICE_FLAGS_Int((1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd))));
    PipeWire()->stream_update_params(me->stream_, params, 3);
}

void PipeWireStream::OnProcess(void *self)
{
    auto *me = static_cast<PipeWireStream *>(self);
    const PipeWireLibrary *pw = PipeWire();
    // Only the newest buffer matters; older ones go straight back.
    pw_buffer *newest = nullptr;
    while (pw_buffer *b = pw->stream_dequeue_buffer(me->stream_))
    {
        if (newest)
            pw->stream_queue_buffer(me->stream_, newest);
        newest = b;
    }
    if (!newest)
        return;
    me->TakePicture(*newest->buffer);
    pw->stream_queue_buffer(me->stream_, newest);
}

void PipeWireStream::TakePicture(const spa_buffer &buffer)
{
    auto *cursor = static_cast<spa_meta_cursor *>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    if (cursor && spa_meta_cursor_is_valid(cursor))
        frame_->StoreCursor(cursor->position.x, cursor->position.y);

    auto *header = static_cast<spa_meta_header *>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Header, sizeof(spa_meta_header)));
    if ((header && (header->flags & SPA_META_HEADER_FLAG_CORRUPTED)) || buffer.n_datas < 1)
        return;
    const spa_data &data = buffer.datas[0];
    // A buffer without pixels carries only a pointer move.
    if (!data.data || !data.chunk || data.chunk->size == 0 || (data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) ||
        data.chunk->offset > data.maxsize)
        return;
    const std::uint32_t format = format_;
    const int width = width_, height = height_;
    ScreenFrame::Order order;
    if (format == SPA_VIDEO_FORMAT_BGRx || format == SPA_VIDEO_FORMAT_BGRA)
        order = ScreenFrame::Order::Bgrx;
    else if (format == SPA_VIDEO_FORMAT_RGBx || format == SPA_VIDEO_FORMAT_RGBA)
        order = ScreenFrame::Order::Rgbx;
    else
        return;
    const std::size_t bytes = std::min<std::size_t>(data.chunk->size, data.maxsize - data.chunk->offset);
    const int stride = data.chunk->stride > 0 ? data.chunk->stride : width * 4;
    if (frame_->Store(static_cast<const std::uint8_t *>(data.data) + data.chunk->offset, bytes, width, height,
                      stride, order) &&
        !havePicture_.exchange(true) && firstPicture_)
        firstPicture_();
}
