#include "filters/GifLzw.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "zul/core/GFile.h"

namespace {

constexpr int MaxCodes = 4096;
constexpr int MaxWidth = 12;
// The value of the next free code right after a clear code, so that the
// first code of a table takes the path of the rare codes.
constexpr int NoCodeYet = 0;
// Zero bytes after the data, so that a code is always read from eight whole bytes.
constexpr std::size_t ChunkPadding = 8;
// How much image data is read at a time.
constexpr std::size_t InputPiece = 65536;

}  // namespace

// The history starts with the pixels of the literal codes, so that every
// code's string is found the same way, and a 0: data that does not start
// with a clear code makes its first string from the 0 that the previous
// code stands for until then.
GifLzw::GifLzw(GFile &file, int codeSize)
    : file_(file), clear_(1 << codeSize), codeSize_(codeSize), width_(codeSize + 1), next_(clear_ + 2),
      growAt_(1 << width_)
{
    chunk_.assign(ChunkPadding, 0);
    const std::size_t literals = std::size_t(clear_);
    history_.resize(literals + 1 + LongestString + CopySlack);
    for (std::size_t i = 0; i < literals; ++i) {
        history_[i] = std::uint8_t(i);
        table_[i] = Pack(i & 0xff, 1, i);
    }
    historySize_ = delivered_ = literals + 1;
    oldEntry_ = table_[0];
    oldStart_ = literals;
}

// Keeps the bytes not yet read whole and appends the data of the next
// sub-blocks, up to the zero count or the end of the file.
bool GifLzw::Refill()
{
    const std::size_t keep = std::size_t((chunkBits_ - (bitPos_ & ~std::int64_t(7))) / 8);
    std::memmove(chunk_.data(), chunk_.data() + (bitPos_ >> 3), keep);
    bitPos_ &= 7;
    chunk_.resize(keep + InputPiece + ChunkPadding);
    std::size_t got = 0;
    while (!inputEnded_ && got < InputPiece) {
        if (blockLeft_ == 0) {
            std::uint8_t count = 0;
            if (file_.Read(&count, 1) != 1 || count == 0) {
                inputEnded_ = true;
                break;
            }
            blockLeft_ = count;
        }
        const std::int64_t take = std::min<std::int64_t>(blockLeft_, std::int64_t(InputPiece - got));
        const std::int64_t read = std::max<std::int64_t>(file_.Read(chunk_.data() + keep + got, take), 0);
        got += std::size_t(read);
        blockLeft_ -= read;
        inputEnded_ = read != take;
    }
    // Only the padding is cleared: no code is read past it.
    std::fill_n(chunk_.begin() + std::ptrdiff_t(keep + got), ChunkPadding, 0);
    chunkBits_ = std::int64_t(keep + got) * 8;
    return got > 0;
}

// Decodes codes until the history holds want pixels, the data ends, or a
// clear code comes with pixels still to deliver.
//
// Once the table is full, the history holds the strings of its codes, a few
// megabytes at the very most, and what is decoded after them until handed
// out.
//
// The loop keeps its state in locals and tests what is rare (a clear or end
// code, the first code of a table, a code not defined yet, a wider code, the
// end of the input or of the room) together.
void GifLzw::Decode(std::size_t want)
{
    const std::uint8_t *in = chunk_.data();
    std::int64_t inBits = chunkBits_;
    std::int64_t bitPos = bitPos_;
    int width = width_, next = next_, growAt = growAt_;
    std::uint64_t mask = (std::uint64_t(1) << width) - 1;
    std::int64_t lastBit = inBits - width;
    const int clear = clear_, firstFree = clear_ + 2;
    std::uint64_t oldEntry = oldEntry_;
    std::size_t oldStart = oldStart_;
    std::size_t size = historySize_;
    std::uint64_t *const table = table_;
    std::uint8_t *out = history_.data();
    // Every string fits below limit + LongestString, so the room is checked
    // once for a batch of codes, together with want.
    std::size_t limit = 0;
    for (;;) {
        if (size >= limit) [[unlikely]] {
            const Room room = MakeRoom(size, want, limit, out);
            ended_ = ended_ || room == Room::NoMemory;
            if (room != Room::Made)
                break;
        }
        if (bitPos > lastBit) [[unlikely]] {
            bitPos_ = bitPos;
            if (!Refill()) {
                ended_ = true;
                break;
            }
            in = chunk_.data(), inBits = chunkBits_, bitPos = bitPos_;
            lastBit = inBits - width;
            continue;
        }
        std::uint64_t window;
        std::memcpy(&window, in + (bitPos >> 3), sizeof window);
        if constexpr (std::endian::native == std::endian::big)
            window = __builtin_bswap64(window);
        const int code = int(window >> (bitPos & 7) & mask);
        bitPos += width;
        if ((unsigned(code - clear) < 2) | (code >= next)) [[unlikely]] {
            if (code == clear) {
                width = codeSize_ + 1, mask = (std::uint64_t(1) << width) - 1, lastBit = inBits - width;
                growAt = 1 << width;
                next = NoCodeYet;
                frozen_ = 0;
                if (size > delivered_) {
                    resetPending_ = true;
                    break;
                }
                size = delivered_ = std::size_t(clear);
                continue;
            }
            if (code == clear + 1) {
                ended_ = endCode_ = true;
                break;
            }
            if (next == NoCodeYet) {
                // The first code of a table is a pixel and adds no entry; a
                // code beyond the pixels reads as 0.
                const int pixel = code < clear ? code : 0;
                oldEntry = table[pixel];
                out[size] = std::uint8_t(pixel);
                oldStart = size++;
                next = firstFree;
                continue;
            }
            if (code > next) {
                ended_ = true;  // a code not defined yet: the data is damaged
                break;
            }
            // code == next: the last string followed by its own first pixel.
        }
        const std::uint64_t entry = Put(table, code, next, oldEntry, oldStart, out, size);
        oldEntry = entry;
        oldStart = size;
        size += Length(entry);
        if (++next == growAt) [[unlikely]] {
            if (width < MaxWidth) {
                ++width, mask = mask << 1 | 1, --lastBit;
                growAt <<= 1;
            } else {
                // The table is full: its strings stay until a clear code,
                // and what is decoded now goes once delivered. The entry past
                // the last code takes the writes meanwhile.
                if (!frozen_)
                    frozen_ = size;
                next = MaxCodes, growAt = MaxCodes + 1;
            }
        }
    }
    bitPos_ = bitPos;
    width_ = width, next_ = next, growAt_ = growAt;
    oldEntry_ = oldEntry, oldStart_ = oldStart;
    historySize_ = size;
}

std::int64_t GifLzw::Read(std::uint8_t *out, std::int64_t size)
{
    std::int64_t done = 0;
    while (done < size) {
        if (delivered_ < historySize_) {
            done += std::int64_t(Deliver(out + done, std::size_t(size - done)));
            continue;
        }
        if (resetPending_) {  // everything of the old table is out: drop it
            historySize_ = delivered_ = std::size_t(clear_);
            resetPending_ = false;
        } else if (frozen_) {
            historySize_ = delivered_ = frozen_;
        }
        if (ended_)
            break;
        Decode(historySize_ + std::size_t(size - done));
    }
    return done;
}
