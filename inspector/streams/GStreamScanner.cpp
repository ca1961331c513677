#include "inspector/streams/GStreamScanner.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

constexpr std::size_t SEQUENCE_HEADER_LENGTH = 11;  // start code and seven fields
static_assert(GStreamScanner::LOOK_AHEAD >= SEQUENCE_HEADER_LENGTH);

// Frames per second by frame rate code 1..8, these exact decimal values.
constexpr double kFrameRates[8] = {23.976, 24, 25, 29.97, 30, 50, 59.94, 60};

// Where something may begin: an audio sync (0xFF, then three set bits) or a
// video start code prefix (00 00 01, found by its two zero bytes). Sixteen
// positions at a time, without a branch per byte: most bytes of a large file
// begin nothing.
using Lanes = std::uint8_t __attribute__((vector_size(16)));

Lanes LoadLanes(const std::uint8_t *bytes)
{
    Lanes lanes;
    std::memcpy(&lanes, bytes, sizeof lanes);
    return lanes;
}

// Reads bytes[0, 17). Two zero bytes are enough to stop at: the third byte
// of a start code is checked where the candidate is examined, and a third
// load here costs more than the rare false stops.
Lanes BeginningsAt(const std::uint8_t *bytes)
{
    const Lanes b0 = LoadLanes(bytes), b1 = LoadLanes(bytes + 1);
    const auto sync = (b0 & (b1 | 0x1F)) == 0xFF;
    const auto startCode = (b0 | b1) == 0;
    return Lanes(sync | startCode);
}

std::size_t FirstMarked(const Lanes &marks)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &marks, sizeof halves);
    const bool low = halves[0] != 0;
    const std::uint64_t half = low ? halves[0] : halves[1];
    const int bits = std::endian::native == std::endian::little ? std::countr_zero(half)
                                                                  : std::countl_zero(half);
    return (low ? 0 : 8) + std::size_t(bits) / 8;
}

bool AnyMarked(const Lanes &marks)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &marks, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

// The first position at or after i and below limit where something may begin,
// or limit; reads no byte at or past limit. The last few positions, too close
// to limit for whole blocks, are picked by their first byte alone.
std::size_t NextBeginning(const std::uint8_t *chunk, std::size_t i, std::size_t limit)
{
    constexpr std::size_t BLOCK = 64, LANES = sizeof(Lanes);
    for (; i + BLOCK + 2 <= limit; i += BLOCK)
    {
        const Lanes marks[4] = {BeginningsAt(chunk + i), BeginningsAt(chunk + i + LANES),
                                BeginningsAt(chunk + i + 2 * LANES),
                                BeginningsAt(chunk + i + 3 * LANES)};
        if (!AnyMarked(marks[0] | marks[1] | marks[2] | marks[3]))
            continue;
        for (std::size_t k = 0; k < 4; ++k)
            if (AnyMarked(marks[k]))
                return i + k * LANES + FirstMarked(marks[k]);
    }
    for (; i < limit; ++i)
        if (chunk[i] == 0x00 || chunk[i] == 0xFF)
            return i;
    return limit;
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

std::size_t GStreamScanner::Scan(const std::uint8_t *chunk, std::size_t size, std::size_t limit)
{
    std::size_t i = 0;
    while (i < limit)
    {
        if (inRun_)
        {
            inRun_ = false;
            if (auto header = AudioHeaderAt(chunk, size, i))
            {
                CountAudioFrame(*header);
                i += std::size_t(header->FrameLength);
                continue;
            }
        }
        i = NextBeginning(chunk, i, limit);
        if (i >= limit)
            break;
        if (chunk[i] == 0xFF)
        {
            if (auto header = StartOfRun(chunk, size, i))
            {
                CountAudioFrame(*header);
                i += std::size_t(header->FrameLength);
                continue;
            }
        }
        else
        {
            ExamineStartCode(chunk, size, i);
        }
        ++i;
    }
    return i;
}

std::optional<GMpegAudioHeader> GStreamScanner::AudioHeaderAt(const std::uint8_t *chunk,
                                                              std::size_t size,
                                                              std::size_t at) const
{
    if (!AudioAllowed() || at >= size || size - at < 4)
        return std::nullopt;
    return GMpegAudioHeader::Parse(chunk + at);
}

// The header at `at` when it opens MP3_RUN headers in a row, each where the
// frame before it ends; nothing otherwise, and then it is passed over like any byte.
std::optional<GMpegAudioHeader> GStreamScanner::StartOfRun(const std::uint8_t *chunk,
                                                           std::size_t size,
                                                           std::size_t at) const
{
    auto first = AudioHeaderAt(chunk, size, at);
    if (!first)
        return std::nullopt;
    std::size_t next = at + std::size_t(first->FrameLength);
    for (int k = 1; k < MP3_RUN; ++k)
    {
        auto header = AudioHeaderAt(chunk, size, next);
        if (!header)
            return std::nullopt;
        next += std::size_t(header->FrameLength);
    }
    return first;
}

void GStreamScanner::CountAudioFrame(const GMpegAudioHeader &header)
{
    ++frames_;
    state_ = STREAM_MP3;
    minBitRate_ = std::min(minBitRate_, header.BitRate);
    minSampleRate_ = std::min(minSampleRate_, header.SampleRate);
    duration_ += static_cast<long double>(header.Samples) / header.SampleRate;
    inRun_ = true;
}

void GStreamScanner::ExamineStartCode(const std::uint8_t *chunk, std::size_t size,
                                      std::size_t at)
{
    if (size - at < 4 || chunk[at + 1] != 0x00 || chunk[at + 2] != 0x01)
        return;
    switch (chunk[at + 3])
    {
    case 0x00:  // picture
        ++frames_;
        break;
    case 0xB3:  // sequence header; one cut off by the end of the file is ignored
        if (size - at >= SEQUENCE_HEADER_LENGTH)
        {
            ReadSequenceHeader(chunk + at + 4);
            if (state_ == STREAM_NONE)
                state_ = STREAM_MPEG1;
        }
        break;
    case 0xB5:  // extension: only MPEG-2 video has them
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
    const auto seconds = static_cast<long long>(double(frames_) / fps);
    const int kilobytesPerSecond = bitRateValue_ * 400 / 8 / 1024;
    return Format("Type: MPEG %i stream\nSize: %i x %i\nFrame Rate: %0.3f frames/sec\n"
                  "Bit Rate: %i K/sec\nFrames: %lld\nLength: %lld:%02lld",
                  int(state_), width_, height_, fps, kilobytesPerSecond,
                  static_cast<long long>(frames_), seconds / 60, seconds % 60);
}

std::string GStreamScanner::AudioReport() const
{
    const auto seconds = static_cast<long long>(duration_);
    return Format("Type: MP3 stream\nBit Rate: %i kbit/sec\nSample Rate: %i KHz\nFrames: "
                  "%lld\nLength: %lld:%02lld\n",
                  minBitRate_, minSampleRate_ / 1000, static_cast<long long>(frames_),
                  seconds / 60, seconds % 60);
}
