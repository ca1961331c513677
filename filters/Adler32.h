// The Adler-32 checksum of zlib streams, computed here rather than by zlib:
// sixteen bytes at a time where the processor can, several times faster than
// zlib's own loop, which takes a tenth of the time of reading a PNG.
#pragma once

#include <cstddef>
#include <cstdint>

// The checksum after `size` more bytes, given the checksum before them (1 for none).
std::uint32_t Adler32(std::uint32_t adler, const std::uint8_t *bytes, std::size_t size);
