// The LZW decoder of a GIF image's data: codes least significant bit first,
// in sub-blocks, widening when the next free code reaches the width's limit,
// the table kept once full until a clear code.
#pragma once

#include <cstdint>
#include <vector>

#include "filters/LzwHistory.h"

class GFile;

class GifLzw : private LzwHistory
{
public:
    // The data sub-blocks start at the file's position.
    GifLzw(GFile &file, int codeSize);
    GifLzw(const GifLzw &) = delete;
    GifLzw &operator=(const GifLzw &) = delete;

    // Copies the next pixels to out: fewer than size only where the data ends.
    std::int64_t Read(std::uint8_t *out, std::int64_t size);
    // True when the data ended with the end code rather than running out or
    // holding a code not defined yet.
    bool EndCodeSeen() const { return endCode_; }

private:
    bool Refill();
    void Decode(std::size_t want);

    GFile &file_;
    int clear_;
    int codeSize_;
    // Input: the data of whole sub-blocks, zero padded.
    std::vector<std::uint8_t> chunk_;
    std::int64_t chunkBits_ = 0;
    std::int64_t bitPos_ = 0;
    std::int64_t blockLeft_ = 0;  // bytes of the current sub-block not yet read
    bool inputEnded_ = false;
    // Decoder state between calls.
    int width_;
    int next_;
    int growAt_;
    std::uint64_t oldEntry_;
    std::size_t oldStart_;
    bool ended_ = false;
    bool endCode_ = false;
    bool resetPending_ = false;  // a clear code came; the strings go once delivered
    // Once the table is full, what is decoded adds no strings and goes once delivered.
    std::size_t frozen_ = 0;
    // Each code's string, a stretch of the history. One entry past the last
    // code takes the writes of a full table.
    std::uint64_t table_[4097] = {};
};
