// The scan of one file for MPEG audio frames (MP3) and MPEG-1/2 video start
// codes, fed chunk by chunk, and the report of what it found.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "inspector/streams/GMpegAudioHeader.h"
#include "inspector/streams/StreamBeginnings.h"

enum StreamType
{
    STREAM_NONE = 0,
    STREAM_MPEG1 = 1,  // MPEG-1 video
    STREAM_MPEG2 = 2,  // MPEG-2 video
    STREAM_MP3 = 3     // MPEG audio
};

// Something at one position of a file that the scan acts on: an accepted
// audio frame header or a video start code.
struct StreamEvent
{
    enum Kind : std::uint8_t
    {
        AUDIO,     // bytes: the four header bytes, then Frames()
        PICTURE,
        SEQUENCE,  // bytes: the seven fields after the start code
        EXTENSION
    };
    // Sixteen bytes: the events go from one thread to another through memory.
    std::int64_t position = 0;
    Kind kind : 5 = AUDIO;
    // AUDIO: the search went from each frame straight to the next, so what
    // lies inside the frames before the last was not looked at.
    bool passed : 1 = false;
    // AUDIO: MP3_RUN headers follow one another from here.
    bool startsRun : 1 = false;
    // AUDIO: another header follows where the frame ends, or the data ends
    // there: the frame's length is borne out.
    bool followed : 1 = false;
    std::uint8_t bytes[7] = {};

    // AUDIO: frames of the same key that follow one another from position;
    // where there are more than one, each starts a run and is followed, and
    // unless `passed`, nothing else was found between them. A stream of the
    // shortest frames would otherwise make an event every 72 bytes.
    std::uint32_t Frames() const { return bytes[4] | bytes[5] << 8 | std::uint32_t(bytes[6]) << 16; }
    void SetFrames(std::uint32_t frames)
    {
        bytes[4] = std::uint8_t(frames), bytes[5] = std::uint8_t(frames >> 8), bytes[6] = std::uint8_t(frames >> 16);
    }
    static constexpr std::uint32_t MAX_FRAMES = 0xFFFFFF;

    bool operator==(const StreamEvent &) const = default;
};
static_assert(sizeof(StreamEvent) == 16);

// The scan is in two steps. Finding the events of a chunk depends on its bytes
// alone, so chunks can be searched on several threads, each while its chunk is
// still in that processor's cache; going through the events, in file order,
// is what tells which of them count.
class GStreamScanner
{
public:
    // Audio headers that must follow one another at their frame lengths before
    // any of them counts: stray sync patterns in tags or pictures rarely do.
    static constexpr int MP3_RUN = 4;
    // How far past a position the search may look: the 11 bytes of a video
    // sequence header, or the headers of a run of the longest frames.
    static constexpr std::size_t LOOK_AHEAD =
        (MP3_RUN - 1) * GMpegAudioHeader::MAX_FRAME_LENGTH + 4;

    // Appends the events at positions [0, limit) of chunk[0, size), whose first
    // byte is at file position `base`. Never reads at or past size; a chunk that
    // is not the last of the file should end LOOK_AHEAD bytes past limit, so
    // that nothing across the cut is missed, and the next chunk starts at limit.
    // `search` finds the candidates; every implementation gives the same events.
    // With passFrames, a run of frames of one key is followed from frame to
    // frame without looking inside them: in a stream that is nearly always
    // what counts, and the replay asks for what was passed over where it
    // might count after all.
    static void FindEvents(const std::uint8_t *chunk, std::size_t size, std::size_t limit,
                           std::int64_t base, std::vector<StreamEvent> &events,
                           NextBeginningsFunction search = FastestNextBeginnings(), bool passFrames = true);

    // The events of file positions [from, to), found without passing frames.
    using ExactEvents = std::function<std::vector<StreamEvent>(std::int64_t from, std::int64_t to)>;
    // FindEvents over bytes[0, size) holding the whole file.
    static ExactEvents ExactEventsOf(const std::uint8_t *bytes, std::size_t size);

    // `exact` gives the events inside frames that were passed over.
    explicit GStreamScanner(ExactEvents exact) : exact_(std::move(exact)) {}

    // Goes through the events of the next stretch of the file, in file order.
    void Replay(const std::vector<StreamEvent> &events);

    // The description of the stream, or nothing when it was not recognised.
    std::optional<std::string> Report() const;

    // Whether audio frames may still count. Once the stream is video they
    // never do again, and the events of audio frames change nothing.
    bool AudioAllowed() const { return state_ == STREAM_NONE || state_ == STREAM_MP3; }

private:
    // `length`: the length of the event's frames.
    void ReplayAudio(const StreamEvent &event, std::int64_t length);
    bool PassedFramesHideNothing(const StreamEvent &event, std::int64_t length) const;
    void ExamineStartCode(const StreamEvent &event);
    void ReadSequenceHeader(const std::uint8_t *fields);
    std::optional<std::string> VideoReport() const;
    std::string AudioReport() const;

    ExactEvents exact_;
    StreamType state_ = STREAM_NONE;
    // Counted apart: a report gives the count of its own kind. Audio frames
    // are counted by header key, a few of which a stream uses, and the
    // report works out their rates and length from the counts: a frame
    // costs one addition.
    std::array<std::int64_t, GMpegAudioHeader::KEYS> audioFrames_{};
    std::int64_t pictures_ = 0;
    // From the last video sequence header.
    int width_ = 0;
    int height_ = 0;
    int frameRateCode_ = 0;
    int bitRateValue_ = 0;  // units of 400 bit/s
    // The first position not yet passed: events before it lie inside a counted frame.
    std::int64_t next_ = 0;
    // An audio header at next_ counts without a run: the frame before it did.
    bool inRun_ = false;
    // A run of MP3_RUN frames was counted: the stream is an MP3 stream.
    bool established_ = false;
};
