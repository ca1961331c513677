// The scan of one file for MPEG audio frames (MP3) and MPEG-1/2 video start
// codes, fed chunk by chunk, and the report of what it found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "inspector/streams/GMpegAudioHeader.h"

enum StreamType
{
    STREAM_NONE = 0,
    STREAM_MPEG1 = 1,  // MPEG-1 video
    STREAM_MPEG2 = 2,  // MPEG-2 video
    STREAM_MP3 = 3     // MPEG audio
};

class GStreamScanner
{
public:
    // Audio headers that must follow one another at their frame lengths before
    // any of them counts: stray sync patterns in tags or pictures rarely do.
    static constexpr int MP3_RUN = 4;
    // How far past a position the scan may look: the 11 bytes of a video
    // sequence header, or the headers of a run of the longest frames.
    static constexpr std::size_t LOOK_AHEAD =
        (MP3_RUN - 1) * GMpegAudioHeader::MAX_FRAME_LENGTH + 4;

    // Scans the positions of chunk[0, size) below limit; a chunk that is not the
    // last of the file should be scanned to size - LOOK_AHEAD only, so that no
    // header is missed across its end. Never reads at or past size. Returns the
    // position where the scan stopped, at or past limit (past size when a frame
    // ran over the end): the next chunk must start there.
    std::size_t Scan(const std::uint8_t *chunk, std::size_t size, std::size_t limit);

    // The description of the stream, or nothing when it was not recognised.
    std::optional<std::string> Report() const;

private:
    bool AudioAllowed() const { return state_ == STREAM_NONE || state_ == STREAM_MP3; }
    std::optional<GMpegAudioHeader> AudioHeaderAt(const std::uint8_t *chunk, std::size_t size,
                                                  std::size_t at) const;
    std::optional<GMpegAudioHeader> StartOfRun(const std::uint8_t *chunk, std::size_t size,
                                               std::size_t at) const;
    void CountAudioFrame(const GMpegAudioHeader &header);
    void ExamineStartCode(const std::uint8_t *chunk, std::size_t size, std::size_t at);
    void ReadSequenceHeader(const std::uint8_t *fields);
    std::optional<std::string> VideoReport() const;
    std::string AudioReport() const;

    StreamType state_ = STREAM_NONE;
    std::int64_t frames_ = 0;  // audio frames counted plus picture start codes
    int minBitRate_ = 10'000'000;
    int minSampleRate_ = 10'000'000;
    long double duration_ = 0;  // seconds of the audio frames counted
    // From the last video sequence header.
    int width_ = 0;
    int height_ = 0;
    int frameRateCode_ = 0;
    int bitRateValue_ = 0;  // units of 400 bit/s
    // The next position scanned is where the last counted audio frame ended.
    bool inRun_ = false;
};
