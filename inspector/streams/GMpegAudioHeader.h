// One MPEG audio frame header (layers I to III of MPEG-1, MPEG-2 and MPEG-2.5).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

struct GMpegAudioHeader
{
    int BitRate = 0;      // kbit/s
    int SampleRate = 0;   // Hz
    int FrameLength = 0;  // bytes, header included; never less than 24
    int Samples = 0;      // per channel in one frame

    // The longest frame: MPEG-2.5 layer II at 160 kbit/s and 8 kHz, padded.
    static constexpr int MAX_FRAME_LENGTH = 2881;

    // Reads the four header bytes at bytes[0..3]. Refuses anything that is not
    // a complete 11-bit sync, free-format and reserved values, so the figures
    // of an accepted header are always defined. Frames with and without a CRC
    // are alike.
    static std::optional<GMpegAudioHeader> Parse(const std::uint8_t *bytes);

    // The frame length of the header Parse accepts at bytes[0..3], 0 where it
    // refuses them; quicker than Parse.
    static int FrameLengthAt(const std::uint8_t *bytes)
    {
        if (bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0 || (bytes[3] & 3) == 2 /* emphasis */)
            return 0;
        return HEADERS[Key(bytes)].FrameLength;
    }

    // b1 bits 4..1 (version and layer), then b2 bits 7..1 (bit rate, sample
    // rate and padding): what the figures of a header depend on. Headers
    // can be counted by key, and their figures looked up at the end.
    static constexpr std::size_t KEYS = 2048;
    static constexpr std::size_t Key(const std::uint8_t *bytes)
    {
        return std::size_t((bytes[1] & 0x1E) << 6 | bytes[2] >> 1);
    }
    // The figures of the headers with this key, all 0 where Parse refuses them.
    static const GMpegAudioHeader &OfKey(std::size_t key) { return HEADERS[key]; }

private:
    // The headers by key, all 0 for reserved values: worked out once, as the
    // scan reads one at every candidate and every frame, and a division is slow.
    static const std::array<GMpegAudioHeader, KEYS> HEADERS;
};
