// Buffered reading of a byte range of a file. It never reads past the range
// or the file: at the end it yields nothing and the decoder finishes there.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

class GFile;

class ByteSource
{
public:
    // Reads from the file's current position, at most limit bytes.
    explicit ByteSource(GFile &file, std::int64_t limit = std::numeric_limits<std::int64_t>::max());

    // False at the end of the range or of the file.
    bool Next(std::uint8_t &byte)
    {
        if (pos_ == end_ && !Refill())
            return false;
        byte = buffer_[pos_++];
        return true;
    }

    // Copies up to size bytes; returns the number copied.
    std::int64_t Take(std::uint8_t *out, std::int64_t size);
    // Points data at the next buffered bytes and consumes them; returns how
    // many there are, 0 at the end.
    std::size_t Piece(const std::uint8_t *&data);

private:
    bool Refill();

    GFile &file_;
    std::int64_t left_;
    std::vector<std::uint8_t> buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};
