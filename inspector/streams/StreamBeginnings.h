// Finding the places in a buffer where an MPEG audio frame or a video start
// code may begin. Most bytes of a large file begin nothing, so this is where
// a scan of the file spends its time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The first position at or after i and below limit where something the scan
// reads begins: an audio frame header (the four bytes GMpegAudioHeader
// accepts) or a start code 00 00 01 of a picture (00), sequence header (B3)
// or extension (B5). Returns limit when there is none. The last three
// positions before limit go by the bytes below limit alone: they come back
// when some bytes after limit could complete them. Reads no byte at or past limit.
std::size_t NextBeginning(const std::uint8_t *bytes, std::size_t i, std::size_t limit);

using NextBeginningFunction = std::size_t (*)(const std::uint8_t *bytes, std::size_t i,
                                              std::size_t limit);
// Every way of finding them that this processor can run, each giving the same
// answers; the first is the one NextBeginning uses.
std::vector<NextBeginningFunction> NextBeginningImplementations();
