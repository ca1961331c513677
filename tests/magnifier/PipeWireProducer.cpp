/*
 * Plays FakeScreen's pattern into PipeWire as a live video source, with the pointer in the cursor
 * metadata. The constructor offers one fixed format and arms a timer; when a format is set,
 * OnParamChanged requests the buffers and metadata, and each timer tick asks for OnProcess, which
 * has Fill draw into a dequeued buffer before queueing it again. The position and the sent count
 * are atomics, since the test's thread uses them while the callbacks run on PipeWire's loop.
 */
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
// Room for a 16 by 16 pointer picture at 4 bytes a pixel, 1024 bytes after the two headers,
// although Fill sends positions alone.
constexpr std::uint32_t CursorMetaSize = sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + 16 * 16 * 4;
}

PipeWireProducer::PipeWireProducer(int width, int height, bool rgbOrder)
    : width_(width), height_(height), rgbOrder_(rgbOrder)
{
    if (!pipewire_.Open(-1, "test screen",
                        pw_properties_new(PW_KEY_MEDIA_CLASS, "Video/Source", PW_KEY_MEDIA_TYPE, "Video",
                                          PW_KEY_MEDIA_CATEGORY, "Source", nullptr),
                        {this, nullptr, OnParamChanged, OnProcess}))
        return;
    // Held to the end of the constructor, so the loop's thread runs no callback between connecting
    // and arming the timer.
    PipeWireThread::Lock lock(pipewire_);
    std::uint8_t buffer[1024];
    spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
    spa_rectangle size = SPA_RECTANGLE(std::uint32_t(width), std::uint32_t(height));
    spa_fraction rate = SPA_FRACTION(25, 1);
    // Every property is a single value, not a choice, so a consumer takes exactly this size and
    // byte order or no format at all; Fill can then rely on width_ and rgbOrder_ without reading
    // the agreed format.
    const spa_pod *params[] = {static_cast<const spa_pod *>(spa_pod_builder_add_object(
        &b, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat, SPA_FORMAT_mediaType, SPA_POD_Id(SPA_MEDIA_TYPE_video),
        SPA_FORMAT_mediaSubtype, SPA_POD_Id(SPA_MEDIA_SUBTYPE_raw), SPA_FORMAT_VIDEO_format,
        SPA_POD_Id(rgbOrder ? SPA_VIDEO_FORMAT_RGBx : SPA_VIDEO_FORMAT_BGRx), SPA_FORMAT_VIDEO_size,
        SPA_POD_Rectangle(&size), SPA_FORMAT_VIDEO_framerate, SPA_POD_Fraction(&rate)))};
    // DRIVER lets this stream start the graph's cycles, which the timer's trigger relies on;
    // MAP_BUFFERS gives Fill a pointer to write through.
    pw_stream_connect(pipewire_.Stream(), PW_DIRECTION_OUTPUT, PW_ID_ANY,
                      pw_stream_flags(PW_STREAM_FLAG_DRIVER | PW_STREAM_FLAG_MAP_BUFFERS), params, 1);
    // The stream drives itself: a picture every 40 ms. The loop frees the timer.
    spa_source *timer = pw_loop_add_timer(
        pipewire_.Loop(),
        [](void *self, std::uint64_t) {
            pw_stream_trigger_process(static_cast<PipeWireProducer *>(self)->pipewire_.Stream());
        },
        this);
    timespec first{0, 40 * 1000 * 1000}, period{0, 40 * 1000 * 1000};
    pw_loop_update_timer(pipewire_.Loop(), timer, &first, &period, false);
}

std::uint32_t PipeWireProducer::WaitForNode(int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        std::uint32_t node = SPA_ID_INVALID;
        {
            // The lock ends with this block: held through the sleep, it would keep the loop from
            // handling the daemon's reply that brings the id.
            PipeWireThread::Lock lock(pipewire_);
            if (pipewire_.Stream())
                node = pw_stream_get_node_id(pipewire_.Stream());
        }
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
    // A 320 by 240 picture has rows of 1280 bytes and buffers of 307200.
    const int stride = me->width_ * 4;
    // One block of plain memory per buffer is why Fill looks at datas[0] only. Without the cursor
    // entry here the buffers would carry no cursor metadata, and Fill would skip the position.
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
    pw_stream_update_params(me->pipewire_.Stream(), params, 3);
}

void PipeWireProducer::OnProcess(void *self)
{
    auto *me = static_cast<PipeWireProducer *>(self);
    pw_buffer *b = pw_stream_dequeue_buffer(me->pipewire_.Stream());
    if (!b)
        return;
    me->Fill(*b->buffer);
    pw_stream_queue_buffer(me->pipewire_.Stream(), b);
    ++me->sent_;
}

void PipeWireProducer::Fill(spa_buffer &buffer)
{
    if (auto *cursor = static_cast<spa_meta_cursor *>(
            spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor))))
    {
        // A cursor id of 0 would mark the metadata as invalid.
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
