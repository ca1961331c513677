// Inflates a zlib stream held whole in memory in one call, with libdeflate,
// which does so about twice as fast as zlib's inflate. zlib stays for data
// that comes a piece at a time, for writing, and for the streams this one
// refuses: what a damaged stream yields before its damage is zlib's to say.
#pragma once

#include <cstddef>
#include <cstdint>

struct libdeflate_decompressor;

class WholeInflate
{
public:
    WholeInflate();
    ~WholeInflate();
    WholeInflate(const WholeInflate &) = delete;
    WholeInflate &operator=(const WholeInflate &) = delete;

    // Inflates the stream at the start of in into out; returns how many
    // bytes it holds, or -1 when it is damaged, its check differs, it holds
    // more than capacity bytes or memory ran out. Bytes after the stream's
    // end are ignored.
    std::int64_t Run(const std::uint8_t *in, std::size_t size, std::uint8_t *out, std::size_t capacity);

private:
    libdeflate_decompressor *decompressor_;
};
