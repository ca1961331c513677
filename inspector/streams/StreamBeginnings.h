// Finding the places in a buffer where an MPEG audio frame or a video start
// code may begin. Most bytes of a large file begin nothing, so this is where
// a scan of the file spends its time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The first position at or after i and below limit where something may begin:
// an audio sync (0xFF, then a byte with its top three bits set, then a byte
// whose high nibble, the bit-rate index, is neither 0 nor 15) or a start code
// prefix 00 00 01. Returns limit when there is none. The last two positions
// before limit go by the bytes below limit alone. Reads no byte at or past limit.
std::size_t NextBeginning(const std::uint8_t *bytes, std::size_t i, std::size_t limit);

using NextBeginningFunction = std::size_t (*)(const std::uint8_t *bytes, std::size_t i,
                                              std::size_t limit);
// Every way of finding them that this processor can run, each giving the same
// answers; the first is the one NextBeginning uses.
std::vector<NextBeginningFunction> NextBeginningImplementations();
