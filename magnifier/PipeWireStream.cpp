/*
 * Turns a PipeWire video stream into pictures and pointer positions in a shared ScreenFrame. Start
 * opens the connection and connects the stream with the formats it can read; from then on the work
 * arrives as events. A format event records layout and size and answers with the buffers and
 * metadata wanted, and a process event stores the newest buffer according to that record. failed_
 * and havePicture_ are flipped by exchange, so the broken and first-picture calls each run at most
 * once.
 */
#include "magnifier/PipeWireStream.h"

#include <unistd.h>
#include <utility>

#include <pipewire/pipewire.h>
#include <spa/buffer/meta.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include "magnifier/PipeWireLibrary.h"

namespace
{
// Room for the pointer's metadata with a bitmap of up to 256 by 256 pixels:
// the stream sends it whether or not we draw it.
constexpr std::uint32_t CursorMetaSize(std::uint32_t side)
{
    // Four bytes a pixel behind the two headers: side 64 asks for 16384 bytes of pixels, side 256
    // for 262144.
    return sizeof(spa_meta_cursor) + sizeof(spa_meta_bitmap) + side * side * 4;
}

// Builds the offer inside b's buffer, so the result lasts only as long as that buffer. BGRx stands
// twice because a choice names its default first and then the alternatives; the count of 5
// includes the default. Size and rate are ranges, which leaves the exact values to the sender.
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

bool PipeWireStream::Start(int fd, std::uint32_t node)
{
    const PipeWireLibrary *pw = PipeWire();
    if (!pw)
    {
        // Open, which takes over fd, is not reached on this path, so fd is closed here.
        if (fd >= 0)
            close(fd);
        failed_ = true;
        return false;
    }
    bool connected = pipewire_.Open(fd, "Tarvel magnifier",
                                    pw->properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                                      PW_KEY_MEDIA_ROLE, "Screen", nullptr),
                                    {this, OnStateChanged, OnParamChanged, OnProcess});
    if (connected)
    {
        // Open has started the thread, so from here the stream may be touched only under its lock.
        PipeWireThread::Lock lock(pipewire_);
        std::uint8_t buffer[1024];
        spa_pod_builder b = SPA_POD_BUILDER_INIT(buffer, sizeof buffer);
        const spa_pod *params[] = {FormatsWanted(b)};
        connected = pw->stream_connect(pipewire_.Stream(), PW_DIRECTION_INPUT, node,
                                      pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS), params,
                                      1) == 0;
    }
    if (!connected)
        failed_ = true;
    return connected;
}

void PipeWireStream::OnStateChanged(void *self, int old, int state, const char *)
{
    auto *me = static_cast<PipeWireStream *>(self);
    // The old state is compared so that a stream reported as unconnected when it already was does
    // not count as broken.
    if (state == PW_STREAM_STATE_ERROR || (state == PW_STREAM_STATE_UNCONNECTED && old != state))
        me->Break();
}

void PipeWireStream::Break()
{
    // exchange returns the earlier value: of several errors only the first calls broken_, and none
    // does once Start has set failed_.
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
    PipeWire()->stream_update_params(me->pipewire_.Stream(), params, 3);
}

void PipeWireStream::OnProcess(void *self)
{
    auto *me = static_cast<PipeWireStream *>(self);
    const PipeWireLibrary *pw = PipeWire();
    // Only the newest buffer matters; older ones go straight back.
    pw_buffer *newest = nullptr;
    while (pw_buffer *b = pw->stream_dequeue_buffer(me->pipewire_.Stream()))
    {
        // With A, B and C waiting, A goes back when B is dequeued and B when C is, which leaves C
        // to be read.
        if (newest)
            pw->stream_queue_buffer(me->pipewire_.Stream(), newest);
        newest = b;
    }
    if (!newest)
        return;
    // The pixels are read before the buffer is queued again, as the sender may then overwrite
    // them.
    me->TakePicture(*newest->buffer);
    pw->stream_queue_buffer(me->pipewire_.Stream(), newest);
}

void PipeWireStream::TakePicture(const spa_buffer &buffer)
{
    auto *cursor = static_cast<spa_meta_cursor *>(
        spa_buffer_find_meta_data(&buffer, SPA_META_Cursor, sizeof(spa_meta_cursor)));
    // Stored ahead of the checks on the picture, because a buffer may bring a pointer move and no
    // usable pixels.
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
    // The chunk's size is capped by what the block holds: offset 4096, size 8192 and maxsize 8192
    // leave 4096 bytes. The subtraction cannot wrap, since an offset beyond maxsize has returned
    // above.
    const std::size_t bytes = std::min<std::size_t>(data.chunk->size, data.maxsize - data.chunk->offset);
    // Without a positive stride the rows are taken as packed: width 1920 gives 7680 bytes.
    const int stride = data.chunk->stride > 0 ? data.chunk->stride : width * 4;
    // A picture that Store turns down leaves havePicture_ as it was, so a later good one still
    // triggers the call.
    if (frame_->Store(static_cast<const std::uint8_t *>(data.data) + data.chunk->offset, bytes, width, height,
                      stride, order) &&
        !havePicture_.exchange(true) && firstPicture_)
        firstPicture_();
}
