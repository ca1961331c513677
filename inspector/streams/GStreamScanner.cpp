#include "inspector/streams/GStreamScanner.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "inspector/streams/StreamBeginnings.h"

namespace
{

constexpr std::size_t SEQUENCE_HEADER_LENGTH = 11;  // start code and seven fields
static_assert(GStreamScanner::LOOK_AHEAD >= SEQUENCE_HEADER_LENGTH);

// The sequence header's 18-bit bit-rate field with every bit set.
constexpr int VARIABLE_BIT_RATE = 0x3FFFF;

// Every sample rate divides it: the length of any audio frame is a whole
// number of these ticks, and the length of the stream is exact.
constexpr std::int64_t TICKS_PER_SECOND = 14'112'000;
static_assert(TICKS_PER_SECOND % 44100 == 0 && TICKS_PER_SECOND % 48000 == 0 && TICKS_PER_SECOND % 32000 == 0 &&
              TICKS_PER_SECOND % 11025 == 0 && TICKS_PER_SECOND % 12000 == 0 && TICKS_PER_SECOND % 8000 == 0);

// Frames per second by frame rate code 1..8, these exact decimal values.
constexpr double kFrameRates[8] = {23.976, 24, 25, 29.97, 30, 50, 59.94, 60};

// The frame length of the header at `at`, 0 where there is none.
int FrameLengthAt(const std::uint8_t *chunk, std::size_t size, std::size_t at)
{
    if (at >= size || size - at < 4)
        return 0;
    return GMpegAudioHeader::FrameLengthAt(chunk + at);
}

// The headers that follow one another from the last audio candidate, each
// where the frame before it ends. In a stream the next candidate is the
// second of them, and only the header after them is still to be read: a read
// that waits for memory, as each position depends on the header before it.
class FrameChain
{
public:
    // How many headers, up to GStreamScanner::MP3_RUN, follow one another
    // from `at`, 0 where no header is there; the length of the frame at `at`
    // goes to `length`. The headers ahead are kept in a ring, so that moving
    // on to the next one copies nothing.
    int InARow(const std::uint8_t *chunk, std::size_t size, std::size_t at, int &length)
    {
        if (count_ >= 2 && At(1) == at)
        {
            first_ = (first_ + 1) % RING;
            --count_;
        }
        else
        {
            const int found = FrameLengthAt(chunk, size, at);
            if (!found)
                return 0;
            first_ = 0, at_[0] = at, length_[0] = found, count_ = 1, ended_ = false;
        }
        length = length_[first_];
        while (count_ < GStreamScanner::MP3_RUN && !ended_)
        {
            const std::size_t last = (first_ + std::size_t(count_) - 1) % RING;
            const std::size_t next = at_[last] + std::size_t(length_[last]);
            const int nextLength = FrameLengthAt(chunk, size, next);
            ended_ = nextLength == 0;
            if (!ended_)
            {
                const std::size_t slot = (last + 1) % RING;
                at_[slot] = next, length_[slot] = nextLength, ++count_;
            }
        }
        return count_;
    }

private:
    static constexpr std::size_t RING = GStreamScanner::MP3_RUN;
    static_assert((RING & (RING - 1)) == 0, "a ring of a power of two wraps with a mask");

    std::size_t At(int k) const { return at_[(first_ + std::size_t(k)) % RING]; }

    std::size_t at_[RING] = {};
    int length_[RING] = {};
    std::size_t first_ = 0;  // the slot of the first header
    int count_ = 0;
    bool ended_ = false;  // no header follows the last one
};

// Whether the frame at `position` of the header `bytes`, which starts a run
// and is followed, is one more frame of the audio event `last`.
bool ContinuesRun(const StreamEvent &last, std::int64_t position, const std::uint8_t *bytes, int length)
{
    const std::uint32_t frames = last.Frames();
    return last.kind == StreamEvent::AUDIO && last.startsRun && last.followed && frames < StreamEvent::MAX_FRAMES &&
           GMpegAudioHeader::Key(last.bytes) == GMpegAudioHeader::Key(bytes) &&
           last.position + std::int64_t(frames) * length == position;
}

// The bytes of a header that must match those of the frame before for the
// two to share a key and both be accepted: the sync, the key's bits and the
// emphasis (one that was accepted before is accepted again).
constexpr std::uint8_t kSameKey[4] = {0xFF, 0xFE, 0xFE, 0x03};

bool SameKeyAs(const std::uint8_t *header, const std::uint8_t *wanted)
{
    std::uint32_t bytes, mask, want;
    std::memcpy(&bytes, header, 4);
    std::memcpy(&want, wanted, 4);
    std::memcpy(&mask, kSameKey, 4);
    return ((bytes ^ want) & mask) == 0;
}

// Takes the frames after the one at `at` into the run of `event` while each of
// them and the three after it have the key of that frame: frames of one key
// have one length, so their headers lie at known places and are read without
// waiting for one another. Returns the position of the last frame taken in;
// near the end of a run PassFrames goes on by the rules for any key.
std::size_t PassFramesOfOneKey(const std::uint8_t *chunk, std::size_t size, std::size_t limit, std::size_t at,
                               std::size_t length, StreamEvent &event)
{
    const std::uint8_t *first = chunk + at;
    // Headers 1..matching after `at` match the first.
    std::size_t matching = 0;
    for (std::size_t next = at + length; next + 4 <= size && next < limit + (GStreamScanner::MP3_RUN - 1) * length &&
                                         SameKeyAs(chunk + next, first);
         next += length)
        ++matching;
    // Frame k is taken in when headers k..k + MP3_RUN - 1 match and it begins below limit.
    std::size_t frames = matching >= GStreamScanner::MP3_RUN - 1 ? matching - (GStreamScanner::MP3_RUN - 1) : 0;
    frames = std::min({frames, (limit - at - 1) / length, std::size_t(StreamEvent::MAX_FRAMES - event.Frames())});
    if (!frames)
        return at;
    event.SetFrames(event.Frames() + std::uint32_t(frames));
    event.passed = true;
    return at + frames * length;
}

// Takes the frames that continue the run of `event`, whose last frame is at
// `at`, into it, going from each frame straight to the next; the position
// of the last frame taken in.
std::size_t PassFrames(const std::uint8_t *chunk, std::size_t size, std::size_t limit, std::size_t at,
                       int length, FrameChain &chain, StreamEvent &event)
{
    at = PassFramesOfOneKey(chunk, size, limit, at, std::size_t(length), event);
    const std::size_t key = GMpegAudioHeader::Key(chunk + at);
    for (;;)
    {
        const std::size_t next = at + std::size_t(length);
        if (next >= limit || event.Frames() >= StreamEvent::MAX_FRAMES || GMpegAudioHeader::Key(chunk + next) != key)
            return at;
        int nextLength = 0;
        if (chain.InARow(chunk, size, next, nextLength) < GStreamScanner::MP3_RUN)
            return at;
        event.SetFrames(event.Frames() + 1);
        event.passed = true;
        at = next;
    }
}

// `ownFrom`: the first of the events this search appended. Returns the
// position of the last frame taken in: `at` unless frames were passed.
std::size_t AddAudioEvent(const std::uint8_t *chunk, std::size_t size, std::size_t limit, std::size_t at,
                          std::int64_t base, FrameChain &chain, std::vector<StreamEvent> &events,
                          std::size_t ownFrom, bool passFrames)
{
    int length = 0;
    const int inARow = chain.InARow(chunk, size, at, length);
    if (!inARow)
        return at;
    const std::int64_t position = base + std::int64_t(at);
    const bool startsRun = inARow >= GStreamScanner::MP3_RUN;
    // A frame ending exactly at the end of the data is the last of the file:
    // a chunk that is not the last reaches LOOK_AHEAD bytes past its limit.
    const bool followed = inARow > 1 || at + std::size_t(length) == size;
    if (startsRun && followed && events.size() > ownFrom &&
        ContinuesRun(events.back(), position, chunk + at, length))
    {
        events.back().SetFrames(events.back().Frames() + 1);
    }
    else
    {
        StreamEvent &event = events.emplace_back();
        event.position = position;
        event.kind = StreamEvent::AUDIO;
        event.startsRun = startsRun;
        event.followed = followed;
        std::memcpy(event.bytes, chunk + at, 4);
        event.SetFrames(1);
    }
    if (!passFrames || !startsRun || !followed)
        return at;
    return PassFrames(chunk, size, limit, at, length, chain, events.back());
}

// A start code 00 00 01 followed by the picture, sequence header or extension
// code; a sequence header cut off by the end of the file is ignored.
void AddStartCodeEvent(const std::uint8_t *chunk, std::size_t size, std::size_t at, std::int64_t base,
                       std::vector<StreamEvent> &events)
{
    if (size - at < 4 || chunk[at] != 0x00 || chunk[at + 1] != 0x00 || chunk[at + 2] != 0x01)
        return;
    StreamEvent::Kind kind;
    switch (chunk[at + 3])
    {
    case 0x00:
        kind = StreamEvent::PICTURE;
        break;
    case 0xB3:
        if (size - at < SEQUENCE_HEADER_LENGTH)
            return;
        kind = StreamEvent::SEQUENCE;
        break;
    case 0xB5:
        kind = StreamEvent::EXTENSION;
        break;
    default:
        return;
    }
    StreamEvent &event = events.emplace_back();
    event.position = base + std::int64_t(at);
    event.kind = kind;
    if (kind == StreamEvent::SEQUENCE)
        std::memcpy(event.bytes, chunk + at + 4, sizeof event.bytes);
}

__attribute__((format(printf, 1, 2))) std::string Format(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> text(std::size_t(length > 0 ? length : 0) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    return std::string(text.data());
}

}  // namespace

void GStreamScanner::FindEvents(const std::uint8_t *chunk, std::size_t size,
                                std::size_t limit, std::int64_t base,
                                std::vector<StreamEvent> &events, NextBeginningsFunction search,
                                bool passFrames)
{
    FrameChain chain;
    const std::size_t ownFrom = events.size();
    std::size_t from = 0;
    for (Beginnings found = search(chunk, 0, limit); found.mask; found = search(chunk, from, limit))
    {
        from = found.searched;
        for (std::uint64_t mask = found.mask; mask; mask &= mask - 1)
        {
            const std::size_t at = found.first + std::size_t(std::countr_zero(mask));
            if (chunk[at] != 0xFF)
            {
                AddStartCodeEvent(chunk, size, at, base, events);
                continue;
            }
            // After passed frames the search goes on inside the last of them.
            if (const std::size_t last = AddAudioEvent(chunk, size, limit, at, base, chain, events, ownFrom, passFrames);
                last != at)
            {
                from = last + 1;
                break;
            }
        }
    }
}

GStreamScanner::ExactEvents GStreamScanner::ExactEventsOf(const std::uint8_t *bytes, std::size_t size)
{
    return [bytes, size](std::int64_t from, std::int64_t to) {
        std::vector<StreamEvent> events;
        if (from >= 0 && from < to && std::size_t(to) <= size)
            FindEvents(bytes + from, size - std::size_t(from), std::size_t(to - from), from, events,
                       FastestNextBeginnings(), false);
        return events;
    };
}

void GStreamScanner::Replay(const std::vector<StreamEvent> &events)
{
    for (const StreamEvent &event : events)
    {
        if (event.kind == StreamEvent::AUDIO)
        {
            const std::int64_t length = GMpegAudioHeader::OfKey(GMpegAudioHeader::Key(event.bytes)).FrameLength;
            if (event.passed && !PassedFramesHideNothing(event, length))
                Replay(exact_(event.position, event.position + (event.Frames() - 1) * length + 1));
            else
                ReplayAudio(event, length);
            continue;
        }
        if (event.position < next_)
            continue;
        inRun_ = false;
        ExamineStartCode(event);
        next_ = event.position + 1;
    }
}

// Whether what lies inside the frames the search passed over would be
// passed over anyway: the frames count and follow one another, or they lie
// inside a frame counted before up to where one of them begins.
bool GStreamScanner::PassedFramesHideNothing(const StreamEvent &event, std::int64_t length) const
{
    if (!AudioAllowed())
        return false;
    if (event.position >= next_)
        return true;  // it starts a run, and counts
    const std::int64_t into = next_ - event.position;
    return into % length == 0 || into > (event.Frames() - 1) * length;
}

// As the frames of the event one at a time: once one counts, the rest
// follow it.
void GStreamScanner::ReplayAudio(const StreamEvent &event, std::int64_t length)
{
    const std::size_t key = GMpegAudioHeader::Key(event.bytes);
    std::int64_t position = event.position, frames = event.Frames();
    if (position < next_)
    {
        // Frames inside one counted before are passed over.
        const std::int64_t inside = (next_ - position + length - 1) / length;
        if (inside >= frames)
            return;
        position += inside * length, frames -= inside;
    }
    const bool follows = inRun_ && position == next_;
    inRun_ = false;
    // Once the stream is established, a frame borne out by the one after it
    // counts at once: after a damaged header the frames that follow are not
    // lost waiting for a new run.
    if (!AudioAllowed() || !(follows || event.startsRun || (established_ && event.followed)))
    {
        next_ = position + 1;
        return;
    }
    audioFrames_[key] += frames;
    state_ = STREAM_MP3;
    established_ = established_ || event.startsRun;
    // A length nothing bears out may be damaged: what lies inside the frame
    // is still looked at, and nothing follows it.
    inRun_ = event.followed;
    next_ = position + (frames - 1) * length + (event.followed ? length : 1);
}

void GStreamScanner::ExamineStartCode(const StreamEvent &event)
{
    switch (event.kind)
    {
    case StreamEvent::PICTURE:
        ++pictures_;
        break;
    case StreamEvent::SEQUENCE:
        ReadSequenceHeader(event.bytes);
        if (state_ == STREAM_NONE)
            state_ = STREAM_MPEG1;
        break;
    case StreamEvent::EXTENSION:  // only MPEG-2 video has them
        state_ = STREAM_MPEG2;
        break;
    default:
        break;
    }
}

void GStreamScanner::ReadSequenceHeader(const std::uint8_t *s)
{
    width_ = s[0] * 16 + (s[1] >> 4);
    height_ = (s[1] & 0x0F) * 256 + s[2];
    frameRateCode_ = s[3] & 0x0F;
    bitRateValue_ = s[4] * 1024 + s[5] * 4 + (s[6] >> 6);
}

std::optional<std::string> GStreamScanner::Report() const
{
    switch (state_)
    {
    case STREAM_MPEG1:
    case STREAM_MPEG2:
        return VideoReport();
    case STREAM_MP3:
        return AudioReport();
    default:
        return std::nullopt;
    }
}

std::optional<std::string> GStreamScanner::VideoReport() const
{
    if (frameRateCode_ < 1 || frameRateCode_ > 8)
        return std::nullopt;
    const double fps = kFrameRates[frameRateCode_ - 1];
    const auto seconds = static_cast<long long>(double(pictures_) / fps);
    // All ones is no rate at all: the stream's rate varies.
    const std::string bitRate = bitRateValue_ == VARIABLE_BIT_RATE
                                    ? std::string("variable")
                                    : Format("%i K/sec", bitRateValue_ * 400 / 8 / 1024);
    return Format("Type: MPEG %i stream\nSize: %i x %i\nFrame Rate: %0.3f frames/sec\n"
                  "Bit Rate: %s\nFrames: %lld\nLength: %lld:%02lld",
                  int(state_), width_, height_, fps, bitRate.c_str(),
                  static_cast<long long>(pictures_), seconds / 60, seconds % 60);
}

std::string GStreamScanner::AudioReport() const
{
    std::int64_t frames = 0, ticks = 0;
    int minBitRate = 0, minSampleRate = 0;
    for (std::size_t key = 0; key < audioFrames_.size(); ++key)
    {
        const std::int64_t count = audioFrames_[key];
        if (!count)
            continue;
        const GMpegAudioHeader &header = GMpegAudioHeader::OfKey(key);
        minBitRate = frames ? std::min(minBitRate, header.BitRate) : header.BitRate;
        minSampleRate = frames ? std::min(minSampleRate, header.SampleRate) : header.SampleRate;
        frames += count;
        ticks += count * header.Samples * (TICKS_PER_SECOND / header.SampleRate);
    }
    const std::int64_t seconds = ticks / TICKS_PER_SECOND;
    return Format("Type: MP3 stream\nBit Rate: %i kbit/sec\nSample Rate: %i KHz\nFrames: "
                  "%lld\nLength: %lld:%02lld\n",
                  minBitRate, minSampleRate / 1000, static_cast<long long>(frames),
                  static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
}
