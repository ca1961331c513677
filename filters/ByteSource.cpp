/*
 * Hands out a file range through one buffer of at most 64 KB. Take and Piece consume from pos_,
 * and Refill replaces the contents once pos_ meets end_. left_ counts what may still be read from
 * the file.
 */
#include "filters/ByteSource.h"

#include <algorithm>
#include <cstring>

#include "zul/core/GFile.h"

namespace
{

constexpr std::int64_t kChunk = 64 * 1024;

}  // namespace

ByteSource::ByteSource(GFile &file, std::int64_t limit) : file_(file), left_(std::max<std::int64_t>(limit, 0))
{
}

bool ByteSource::Refill()
{
    if (left_ <= 0)
        return false;
    std::int64_t want = std::min(left_, kChunk);
    buffer_.resize(std::size_t(want));
    std::int64_t got = file_.Read(buffer_.data(), want);
    if (got <= 0)
    {
        // A failed or empty read ends the source for good: later refills stop at the check above.
        left_ = 0;
        return false;
    }
    left_ -= got;
    pos_ = 0;
    end_ = std::size_t(got);
    return true;
}

std::int64_t ByteSource::Take(std::uint8_t *out, std::int64_t size)
{
    std::int64_t done = 0;
    while (done < size)
    {
        if (pos_ == end_ && !Refill())
            break;
        std::size_t n = std::min(end_ - pos_, std::size_t(size - done));
        std::memcpy(out + done, buffer_.data() + pos_, n);
        pos_ += n;
        done += std::int64_t(n);
    }
    return done;
}

// The pointer leads into buffer_, so its bytes must be used before the next call that refills.
std::size_t ByteSource::Piece(const std::uint8_t *&data)
{
    if (pos_ == end_ && !Refill())
        return 0;
    data = buffer_.data() + pos_;
    const std::size_t n = end_ - pos_;
    pos_ = end_;
    return n;
}
