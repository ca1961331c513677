// A first-in first-out queue of bytes. Data lives in blocks, so pushing and
// popping many megabytes never moves what is already queued.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class BytePipe
{
public:
    virtual ~BytePipe() = default;

    // Appends size bytes; false (and nothing queued) when memory runs out.
    bool Push(const void *data, std::int64_t size);
    // Takes up to size bytes from the front; returns how many were taken.
    std::int64_t Pop(void *data, std::int64_t size);
    // Copies up to size bytes from the front without taking them.
    std::int64_t Peek(void *data, std::int64_t size) const;
    std::int64_t Sizeof() const { return size_; }
    void Empty();

protected:
    // Copies everything queued into text, keeping the queue; false when
    // memory runs out.
    bool CopyAll(std::string &text) const;

private:
    struct Block
    {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::int64_t capacity = 0;
        std::int64_t start = 0;  // first unread byte
        std::int64_t end = 0;    // one past the last written byte
    };

    // Appends count empty blocks, or none when memory runs out.
    bool AddBlocks(std::size_t count);
    std::int64_t Copy(void *data, std::int64_t size, bool take);

    std::deque<Block> blocks_;
    std::int64_t size_ = 0;
};
