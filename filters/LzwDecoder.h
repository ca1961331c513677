// What the LZW decoders of GIF images and TIFF strips share besides the
// history: the input, read a piece at a time and zero padded, the state kept
// between calls, and the loop that turns codes into strings. Codes says how
// codes are packed in bytes (LsbFirst or MsbFirst); Format, the decoder of
// one format deriving from this, gives the rest of what differs:
//   Rules             its LzwRules;
//   ClearCode()       the clear code, which is also the number of literal
//                     codes; the end code follows it, then the first free code;
//   NextPieceSize()   the most bytes the next piece of input may hold, 0 once
//                     the input is over;
//   ReadPiece(to, n)  reads up to n bytes of input to to, returning how many.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/LzwHistory.h"

// Codes least significant bit first, as GIF packs them.
class LsbFirst
{
public:
    explicit LsbFirst(int width) : mask_((std::uint64_t(1) << width) - 1) {}
    void Widen() { mask_ = mask_ << 1 | 1; }
    // The code starting at bit bitPos of in, which holds eight whole bytes
    // from that bit's byte on.
    int Code(const std::uint8_t *in, std::int64_t bitPos) const
    {
        std::uint64_t window;
        std::memcpy(&window, in + (bitPos >> 3), sizeof window);
        if constexpr (std::endian::native == std::endian::big)
            window = __builtin_bswap64(window);
        return int(window >> (bitPos & 7) & mask_);
    }

private:
    std::uint64_t mask_;
};

// Codes most significant bit first, as TIFF packs them.
class MsbFirst
{
public:
    explicit MsbFirst(int width) : shift_(64 - width) {}
    void Widen() { --shift_; }
    int Code(const std::uint8_t *in, std::int64_t bitPos) const
    {
        std::uint64_t window;
        std::memcpy(&window, in + (bitPos >> 3), sizeof window);
        if constexpr (std::endian::native == std::endian::little)
            window = __builtin_bswap64(window);
        return int(window << (bitPos & 7) >> shift_);
    }

private:
    int shift_;  // takes a code from the top of a 64-bit window
};

// How a format's decoder differs in growing and filling its table.
struct LzwRules
{
    // 1 when codes widen one code before the next free code reaches the
    // width's limit (TIFF), else 0 (GIF).
    int earlyChange;
    // True when a full table stays until a clear code (GIF), false when the
    // decoder then starts again by itself as after one (TIFF).
    bool keepFullTable;
    // True when a first code of a table beyond the literals reads as literal
    // 0 (GIF), false when it ends the data as damaged (TIFF).
    bool lenientFirstCode;
};

template <class Format, class Codes>
class LzwDecoder : protected LzwHistory
{
public:
    // Copies the next decoded bytes to out: fewer than size only where the
    // data ends.
    std::int64_t Read(std::uint8_t *out, std::int64_t size);

protected:
    // The value of the next free code right after a clear code, so that the
    // first code of a table takes the path of the rare codes.
    static constexpr int NoCodeYet = 0;

    LzwDecoder() = default;
    LzwDecoder(const LzwDecoder &) = delete;
    LzwDecoder &operator=(const LzwDecoder &) = delete;

    // Starts a stream: no input read yet, a table without codes.
    void Restart();

    // Decoder state between calls.
    int next_ = NoCodeYet;
    std::uint64_t oldEntry_ = 0;  // the previous code's entry
    std::size_t oldStart_ = 0;    // where its string was written
    bool endCode_ = false;        // the data ended with the end code
    // Each code's string, a stretch of the history. One entry past the last
    // code takes the writes of a full table kept until a clear code.
    std::uint64_t table_[4097] = {};

private:
    static constexpr int MaxCodes = 4096;
    static constexpr int MaxWidth = 12;
    // Zero bytes after the input, so that a code is always read from eight
    // whole bytes.
    static constexpr std::size_t ChunkPadding = 8;
    // How much input is read at a time.
    static constexpr std::size_t InputPiece = 65536;

    static int FirstWidth(int clear) { return std::bit_width(unsigned(clear)); }
    static int GrowAt(int width) { return (1 << width) - Format::Rules.earlyChange; }

    Format &Self() { return static_cast<Format &>(*this); }
    bool Refill();
    void Decode(std::size_t want);

    // Input: the data not yet read, zero padded.
    std::vector<std::uint8_t> chunk_;
    std::int64_t chunkBits_ = 0;
    std::int64_t bitPos_ = 0;
    int width_ = 0;
    int growAt_ = 0;  // the next free code at which codes widen
    bool ended_ = true;
    bool resetPending_ = false;  // a clear code came; the strings go once delivered
    // Once the table is full and kept, what is decoded adds no strings and
    // goes once delivered.
    std::size_t frozen_ = 0;
};

// The history starts with the literal codes' strings, so that every code's
// string is found the same way; they stay for every stream after.
template <class Format, class Codes>
void LzwDecoder<Format, Codes>::Restart()
{
    const int clear = Self().ClearCode();
    const std::size_t literals = std::size_t(clear);
    chunk_.assign(ChunkPadding, 0);
    chunkBits_ = bitPos_ = 0;
    width_ = FirstWidth(clear), growAt_ = GrowAt(width_), next_ = NoCodeYet;
    oldEntry_ = 0, oldStart_ = 0;
    ended_ = endCode_ = resetPending_ = false;
    frozen_ = 0;
    if (history_.size() < literals + 1 + CopySlack) {
        history_.assign(literals + 1 + CopySlack, 0);
        for (std::size_t i = 0; i < literals; ++i) {
            history_[i] = std::uint8_t(i);
            table_[i] = Pack(i & 0xff, 1, i);
        }
    }
    historySize_ = delivered_ = literals;
}

// Keeps the bytes not yet read whole and appends the next piece of the input.
template <class Format, class Codes>
bool LzwDecoder<Format, Codes>::Refill()
{
    const std::size_t keep = std::size_t((chunkBits_ - (bitPos_ & ~std::int64_t(7))) / 8);
    std::memmove(chunk_.data(), chunk_.data() + (bitPos_ >> 3), keep);
    bitPos_ &= 7;
    const std::size_t piece = std::min(Self().NextPieceSize(), InputPiece);
    chunk_.resize(keep + piece + ChunkPadding);
    const std::size_t got = piece > 0 ? Self().ReadPiece(chunk_.data() + keep, piece) : 0;
    // Only the padding is cleared: no code is read past it.
    std::fill_n(chunk_.begin() + std::ptrdiff_t(keep + got), ChunkPadding, 0);
    chunkBits_ = std::int64_t(keep + got) * 8;
    return got > 0;
}

// Decodes codes until the history holds want bytes, the data ends, or a
// clear code comes with bytes still to deliver.
//
// Between clear codes the history holds what one table's codes produced, a
// few megabytes at the very most; once a kept table is full, the strings of
// its codes and what is decoded after them until handed out.
//
// The loop keeps its state in locals: stores through byte pointers would
// otherwise make the compiler reload every member after each one. What is
// rare (a clear or end code, the first code of a table, a code not defined
// yet, a wider code, the end of the input or of the room) is tested for
// together, so that an ordinary code costs few tests.
template <class Format, class Codes>
void LzwDecoder<Format, Codes>::Decode(std::size_t want)
{
    const std::uint8_t *in = chunk_.data();
    std::int64_t inBits = chunkBits_;
    std::int64_t bitPos = bitPos_;
    const int clear = Self().ClearCode(), firstFree = clear + 2;
    // What changes only with the width, kept at hand: how a code is taken
    // from the input, the last bit position a whole code can start at, and
    // the next free code at which codes widen.
    int width = width_, next = next_, growAt = growAt_;
    Codes codes(width);
    std::int64_t lastBit = inBits - width;
    std::uint64_t oldEntry = oldEntry_;
    std::size_t oldStart = oldStart_;
    std::size_t size = historySize_;
    std::uint64_t *const table = table_;
    std::uint8_t *out = history_.data();
    const auto newTable = [&]() __attribute__((always_inline)) {
        width = FirstWidth(clear), codes = Codes(width), lastBit = inBits - width;
        growAt = GrowAt(width);
        next = NoCodeYet;
        frozen_ = 0;
    };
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
        const int code = codes.Code(in, bitPos);
        bitPos += width;
        // One test, without a branch on literal or not, which data decides.
        // Right after a clear code next is NoCodeYet, so every code comes here.
        if ((unsigned(code - clear) < 2) | (code >= next)) [[unlikely]] {
            if (code == clear) {
                newTable();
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
            if (next == NoCodeYet && (Format::Rules.lenientFirstCode || code < clear)) {
                // The first code of a table is a literal and adds no entry.
                const int literal = code < clear ? code : 0;
                oldEntry = table[literal];
                out[size] = std::uint8_t(literal);
                oldStart = size++;
                next = firstFree;
                continue;
            }
            if (code > next) {
                ended_ = true;  // a code not defined yet: the data is damaged
                break;
            }
            // code == next: the last string followed by its own first byte,
            // which the new entry below is.
        }
        const std::uint64_t entry = Put(table, code, next, oldEntry, oldStart, out, size);
        oldEntry = entry;
        oldStart = size;
        size += Length(entry);
        if (++next == growAt) [[unlikely]] {
            if (width < MaxWidth) {
                ++width, codes.Widen(), --lastBit;
                growAt = 2 * growAt + Format::Rules.earlyChange;
            } else if constexpr (Format::Rules.keepFullTable) {
                // The table is full: its strings stay until a clear code,
                // and what is decoded now goes once delivered. The entry past
                // the last code takes the writes meanwhile.
                if (!frozen_)
                    frozen_ = size;
                next = MaxCodes, growAt = MaxCodes + 1;
            } else {
                // The table is full without a clear code: the decoder starts
                // again as after one, once the strings are delivered.
                newTable();
                resetPending_ = true;
                break;
            }
        }
    }
    bitPos_ = bitPos;
    width_ = width, next_ = next, growAt_ = growAt;
    oldEntry_ = oldEntry, oldStart_ = oldStart;
    historySize_ = size;
}

template <class Format, class Codes>
std::int64_t LzwDecoder<Format, Codes>::Read(std::uint8_t *out, std::int64_t size)
{
    std::int64_t done = 0;
    while (done < size) {
        if (delivered_ < historySize_) {
            done += std::int64_t(Deliver(out + done, std::size_t(size - done)));
            continue;
        }
        if (resetPending_) {  // everything of the old table is out: drop it
            historySize_ = delivered_ = std::size_t(Self().ClearCode());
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
