/*
 * Keeps the queued bytes in a deque of 64 KiB blocks. Push writes at the back from a block's end,
 * while Pop and Peek share Copy, which reads from the front at a block's start. A block is dropped
 * once Pop has read up to its end, and size_ stays the sum of the unread bytes.
 */
#include "zul/core/BytePipe.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{

constexpr std::int64_t kBlockSize = 64 * 1024;

}  // namespace

bool BytePipe::AddBlocks(std::size_t count)
{
    // Every new block is reserved first, so that running out of memory queues nothing.
    std::deque<Block> fresh;
    for (std::size_t n = 0; n < count; ++n)
    {
        Block block;
        block.bytes.reset(new (std::nothrow) std::uint8_t[kBlockSize]);
        if (!block.bytes)
            return false;
        block.capacity = kBlockSize;
        fresh.push_back(std::move(block));
    }
    for (auto &block : fresh)
        blocks_.push_back(std::move(block));
    return true;
}

bool BytePipe::Push(const void *data, std::int64_t size)
{
    // Size 0 succeeds even with null data; a negative size, or null data with a positive size,
    // fails.
    if (!data || size <= 0)
        return size == 0;
    auto *in = static_cast<const std::uint8_t *>(data);
    const std::int64_t room = blocks_.empty() ? 0 : blocks_.back().capacity - blocks_.back().end;
    // Most pushes fit the last block and allocate nothing.
    const auto added = std::size_t(size > room ? (size - room + kBlockSize - 1) / kBlockSize : 0);
    // The count is rounded up: with 1000 bytes of room, pushing 70000 leaves 69000, which take 2
    // new blocks.
    if (added && !AddBlocks(added))
        return false;

    std::int64_t done = 0;
    // Starts at the old last block if it had room, else at the first new one. This must come after
    // AddBlocks, because appending to a deque invalidates its iterators.
    for (auto it = blocks_.end() - std::ptrdiff_t(added) - (room > 0 ? 1 : 0); done < size; ++it)
    {
        std::int64_t take = std::min(size - done, it->capacity - it->end);
        std::memcpy(it->bytes.get() + it->end, in + done, size_t(take));
        it->end += take;
        done += take;
    }
    size_ += size;
    return true;
}

std::int64_t BytePipe::Copy(void *data, std::int64_t size, bool take)
{
    if (!data || size <= 0)
        return 0;
    auto *out = static_cast<std::uint8_t *>(data);
    std::int64_t done = 0;
    for (auto it = blocks_.begin(); it != blocks_.end() && done < size;)
    {
        std::int64_t part = std::min(size - done, it->end - it->start);
        std::memcpy(out + done, it->bytes.get() + it->start, size_t(part));
        done += part;
        if (!take)
        {
            ++it;
            continue;
        }
        it->start += part;
        // The iterator erase returns is the next block, so this path needs no ++it.
        if (it->start == it->end)
            it = blocks_.erase(it);
    }
    if (take)
        size_ -= done;
    return done;
}

std::int64_t BytePipe::Pop(void *data, std::int64_t size)
{
    return Copy(data, size, true);
}

std::int64_t BytePipe::Peek(void *data, std::int64_t size) const
{
    // With take false, Copy changes neither the blocks nor size_, which is what permits the cast.
    return const_cast<BytePipe *>(this)->Copy(data, size, false);
}

void BytePipe::Empty()
{
    blocks_.clear();
    size_ = 0;
}

bool BytePipe::CopyAll(std::string &text) const
{
    try
    {
        text.resize(size_t(size_));
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    Peek(text.data(), size_);
    return true;
}
