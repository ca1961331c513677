// Finding the places in a buffer where an MPEG audio frame or a video start
// code may begin. Most bytes of a large file begin nothing, so this is where
// a scan of the file spends its time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where something the scan reads begins: an audio frame header (the four bytes
// GMpegAudioHeader accepts) or a start code 00 00 01 of a picture (00),
// sequence header (B3) or extension (B5).
struct Beginnings
{
    // The first such position, or the limit searched below when there is none.
    std::size_t first = 0;
    // Bit k: position first + k begins something, for every position from
    // first up to, not including, `searched` (at most 64 of them).
    std::uint64_t mask = 0;
    // Where a search for more goes on: nothing else begins below it.
    std::size_t searched = 0;
};

// What a search looks for. Once a file is known to hold video, audio frames
// no longer count, and a search for start codes alone is quicker: video is
// full of bytes that look like the start of an audio header.
enum class Sought
{
    FRAMES_AND_START_CODES,
    START_CODES
};

// A search for the beginnings from position i on, below limit. The last three
// positions before limit go by the bytes below limit alone: they come back
// when some bytes after limit could complete them. Reads no byte at or past limit.
using NextBeginningsFunction = Beginnings (*)(const std::uint8_t *bytes, std::size_t i,
                                              std::size_t limit);

// Every way of finding them that this processor can run, each giving the same
// positions (one may see more of them at once than another), the fastest first.
std::vector<NextBeginningsFunction> NextBeginningsImplementations(Sought sought = Sought::FRAMES_AND_START_CODES);

// The fastest of them, chosen once.
NextBeginningsFunction FastestNextBeginnings(Sought sought = Sought::FRAMES_AND_START_CODES);
