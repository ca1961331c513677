/*
 * Keeps the history large enough for the decoding loop and hands its bytes out in order.
 */
#include "filters/LzwHistory.h"

#include <algorithm>
#include <new>

bool LzwHistory::Grow(std::size_t more)
{
    try {
        history_.resize(std::max(historySize_ + more + CopySlack, history_.size() * 2));
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

std::size_t LzwHistory::Deliver(std::uint8_t *out, std::size_t size)
{
    const std::size_t n = std::min(historySize_ - delivered_, size);
    std::memcpy(out, history_.data() + delivered_, n);
    delivered_ += n;
    return n;
}

LzwHistory::Room LzwHistory::MakeRoom(std::size_t size, std::size_t want, std::size_t &limit, std::uint8_t *&out)
{
    if (size >= want)
        return Room::WantReached;
    if (size + LongestString + CopySlack > history_.size()) {
        // Grow sizes the buffer from the member, which lags behind the loop's local count.
        historySize_ = size;
        if (!Grow(LongestString))
            return Room::NoMemory;
        // Resizing may have moved the bytes.
        out = history_.data();
    }
    // With 10000 bytes the limit is at most 5888, leaving 4112 for one longest string and its
    // slack.
    limit = std::min(want, history_.size() - LongestString - CopySlack);
    return Room::Made;
}
