// What the LZW decoders of TIFF strips and GIF images share: every code's
// string is a stretch of the bytes decoded since the table was last cleared
// (the history), the string of a new code being the previous code's output
// followed by the first byte of the output after it. A string is copied
// from there several bytes at a time instead of walking the table a byte
// per step, so nothing can be written past the end of a string.
//
// Strings of up to 3 bytes are also kept whole in their table entry and
// written with one store: copying a short string from the history just
// written would read across several recent stores, which the processor
// cannot forward and makes wait. An entry takes 8 bytes, so the table stays
// in the first-level cache.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

class LzwHistory
{
public:
    // Bytes written past a string by its last piece.
    static constexpr std::size_t CopySlack = 16;
    // No string is longer than a table has codes.
    static constexpr std::size_t LongestString = 4096;

    // A table entry: the string's first bytes (zero past its end), its
    // length and where it starts in the history, which stays under 256 MB.
    static constexpr std::uint64_t Pack(std::uint64_t head, std::size_t length, std::size_t start)
    {
        return head | std::uint64_t(length) << LengthShift | std::uint64_t(start) << StartShift;
    }
    static std::size_t Length(std::uint64_t entry) { return std::size_t(entry >> LengthShift & LengthMask); }

    // Sets the entry of code next, the old string one byte longer, and writes
    // the string of code (which may be next) at out + size, right after the
    // old string; returns the entry of code.
    [[gnu::always_inline]] static std::uint64_t Put(std::uint64_t *table, int code, int next, std::uint64_t oldEntry,
                                                    std::size_t oldStart, std::uint8_t *out, std::size_t size)
    {
        const std::size_t oldLength = Length(oldEntry);
        const std::uint64_t first = (code == next ? oldEntry : table[code]) & 0xff;
        const std::uint64_t longer = (oldEntry & (HeadMask | LengthMask << LengthShift)) + (1ull << LengthShift);
        const std::uint64_t added = oldLength < InlineBytes ? first << (8 * oldLength) : 0;
        table[next] = longer | added | std::uint64_t(oldStart) << StartShift;
        const std::uint64_t entry = table[code];
        const std::size_t length = Length(entry);
        if (length <= InlineBytes) {
            std::uint32_t bytes = std::uint32_t(entry & HeadMask);
            if constexpr (std::endian::native == std::endian::big)
                bytes = __builtin_bswap32(bytes);
            std::memcpy(out + size, &bytes, sizeof bytes);
            return entry;
        }
        // Pieces of 16 bytes, the last one running into the slack: the
        // string lies before size but for the last byte of a repeat, which
        // is the one copied to size first. A call to a copy function would
        // cost more than the few pieces most strings need.
        const std::size_t start = std::size_t(entry >> StartShift);
        for (std::size_t at = 0; at < length - 1; at += CopySlack) {
            std::uint8_t piece[CopySlack];
            std::memcpy(piece, out + start + at, CopySlack);
            std::memcpy(out + size + at, piece, CopySlack);
        }
        out[size + length - 1] = out[start + length - 1];
        return entry;
    }

protected:
    enum class Room
    {
        Made,
        WantReached,
        NoMemory
    };
    // With size bytes decoded toward want, makes room for a batch of codes:
    // limit gets the size below which every string of the batch fits (at
    // most want), out the history's bytes.
    Room MakeRoom(std::size_t size, std::size_t want, std::size_t &limit, std::uint8_t *&out);
    // Makes room for more decoded bytes plus the slack; false when memory runs out.
    bool Grow(std::size_t more);
    // Copies up to size decoded bytes not yet handed out to out.
    std::size_t Deliver(std::uint8_t *out, std::size_t size);

    // The bytes decoded since the last clear (historySize_ of them,
    // delivered_ of them handed out).
    std::vector<std::uint8_t> history_;
    std::size_t historySize_ = 0;
    std::size_t delivered_ = 0;

private:
    static constexpr std::size_t InlineBytes = 3;
    static constexpr std::uint64_t HeadMask = 0xffffff;
    static constexpr int LengthShift = 24;
    static constexpr std::uint64_t LengthMask = 0xfff;
    static constexpr int StartShift = 36;
};
