#include "PipeWireProducer.h"

#include <chrono>
#include <thread>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include "FakeScreen.h"

namespace
{
constexpr std::uint32_t CursorMetaSize = sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + 16 * 16 * 4;
}

PipeWireProducer::PipeWireProducer(int width, int height, bool rgbOrder)
    : width_(width), height_(height), rgbOrder_(rgbOrder)
{
    pw_init(nullptr, nullptr);
    loop_ = pw_thread_loop_new("test-producer", nullptr);
    context_ = pw_context_new(pw_thread_loop_get_loop(loop_), nullptr, 0);
    pw_thread_loop_start(loop_);
    pw_thread_loop_lock(loop_);
    core_ = pw_context_connect(context_, nullptr, 0);
    if (core_)
        stream_ = pw_stream_new(core_, "test screen",
                                pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video",
                                                  PW_KEY_MEDIA_CATEGORY, "Source", nullptr));
    if (stream_)
    {
        static const pw_stream_events events = [] {
            pw_stream_events e{};
            e.version = PW_VERSION_STREAM_EVENTS;
            e.param_changed = OnParamChanged;
            e.process = OnProcess;
            return e;
        }();
        listener_ = std::make_unique<spa_hook>();
        pw_stream_add_listener(stream_, listener_.get(), &events, this);
        std::uint8_t buffer[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        spa_rectangle size = SPA_RECTANGLE(std::uint32_t(width), std::uint32_t(height));
        spa_fraction rate = SPA_FRACTION(25, 1);
        const spa_pod *params[] = {static_cast<const spa_pod *>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
            SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
            SPA_POD_Id(rgbOrder ? SPA_VIDEO_FORMAT_RGBx : SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size,
            SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)))};
        pw_stream_connect(stream_, PW_DIRECTION_OUTPUT, PW_ID_ANY,
                          pw_stream_flags(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
        // The stream drives itself: a picture every 40 ms.
        timer_ = pw_loop_add_timer(
            pw_thread_loop_get_loop(loop_),
            [](void *self, std::uint64_t) { pw_stream_trigger_process(static_cast<PipeWireProducer *>(self)->stream_); },
            this);
        timespec first{0, 40 * 1000 * 1000}, period{0, 40 * 1000 * 1000};
        pw_loop_update_timer(pw_thread_loop_get_loop(loop_), timer_, &first, &period, false);
    }
    pw_thread_loop_unlock(loop_);
}

PipeWireProducer::~PipeWireProducer()
{
    pw_thread_loop_stop(loop_);
    if (stream_)
        pw_stream_destroy(stream_);
    if (core_)
        pw_core_disconnect(core_);
    pw_context_destroy(context_);
    pw_thread_loop_destroy(loop_);
}

std::uint32_t PipeWireProducer::WaitForNode(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        pw_thread_loop_lock(loop_);
        const std::uint32_t node = stream_ ? pw_stream_get_node_id(stream_) : SPA_ID_INVALID;
        pw_thread_loop_unlock(loop_);
        if (node != SPA_ID_INVALID)
            return node;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

void PipeWireProducer::OnParamChanged(void *self, std::uint32_t id, const spa_pod *param)
{
    auto *me = static_cast<PipeWireProducer *>(self);
    if (id != SPA_PARAM_Format || !param)
        return;
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    const int stride = me->width_ * 4;
    const spa_pod *params[] = {
        static_cast<const spa_pod *>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers, SPA_PARAM_BUFFERS_buffers,
            SPA_POD_CHOICE_RANGE_Int(4, 2, 8), SPA_PARAM_BUFFERS_blocks, SPA_POD_Int(1), SPA_PARAM_BUFFERS_size,
            SPA_POD_Int(stride * me->height_), SPA_PARAM_BUFFERS_stride, SPA_POD_Int(stride),
            SPA_PARAM_BUFFERS_dataType, SPA_POD_CHOICE_FLAGS_Int(1 << SPA_DATA_MemPtr))),
        static_cast<const spa_pod *>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Header),
            SPA_PARAM_META_size, SPA_POD_Int(sizeof(spa_meta_header)))),
        static_cast<const spa_pod *>(spa_pod_builder_add_object(
            &b, SPA_TYPE_OBJECT_ParamMeta, SPA_PARAM_Meta, SPA_PARAM_META_type, SPA_POD_Id(SPA_META_Cursor),
            SPA_PARAM_META_size, SPA_POD_Int(CursorMetaSize)))};
    pw_stream_update_params(me->stream_, params, 3);
}

void PipeWireProducer::OnProcess(void *self)
{
    auto *me = static_cast<PipeWireProducer *>(self);
    pw_buffer *b = pw_stream_dequeue_buffer(me->stream_);
    if (!b)
        return;
    me->Fill(*b->buffer);
    pw_stream_queue_buffer(me->stream_, b);
    ++me->sent_;
}

void PipeWireProducer::Fill(spa_buffer &buffer)
{
    if (auto *cursor = static_cast<spa_meta_cursor *>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor))))
    {
        cursor->id = 1;
        cursor->flags = 0;
        cursor->position.x = x_;
        cursor->position.y = y_;
        cursor->hotspot.x = 0;
        cursor->hotspot.y = 0;
        cursor->bitmap_offset = 0;  // no new pointer picture
    }
    spa_data &data = buffer.datas[0];
    if (!data.data)
        return;
    const int stride = width_ * 4;
    for (int y = 0; y < height_; y++)
    {
        auto *row = static_cast<std::uint8_t *>(data.data) + std::size_t(y) * stride;
        for (int x = 0; x < width_; x++, row += 4)
        {
            const COLOUR c = FakeScreen::Pattern(x, y);
            row[0] = std::uint8_t(rgbOrder_ ? R24(c) : B24(c));
            row[1] = std::uint8_t(G24(c));
            row[2] = std::uint8_t(rgbOrder_ ? B24(c) : R24(c));
            row[3] = 0;
        }
    }
    data.chunk->offset = 0;
    data.chunk->stride = stride;
    data.chunk->size = std::uint32_t(stride * height_);
}
