#include "filters/Lzw.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>

#include "zul/core/BytePipe.h"
#include "zul/core/GFile.h"
#include "zul/core/GFilter.h"

namespace {

constexpr int ClearCode = 256;
constexpr int EndCode = 257;
constexpr int FirstFree = 258;
constexpr int MaxCodes = 4096;
constexpr int MaxWidth = 12;
// The value of the next free code right after a reset, so that the first
// code of a table takes the path of the rare codes.
constexpr int NoCodeYet = 0;
// Zero bytes after the compressed piece, so that a code is always read from
// eight whole bytes.
constexpr std::size_t ChunkPadding = 8;

// The history starts with the 256 single bytes, the strings of the literal
// codes, so that every code's string is found the same way.
constexpr std::size_t Literals = 256;
// How much compressed input is read at a time.
constexpr std::size_t InputPiece = 65536;

// Encoder: output buffer size and the open-addressing table of code strings.
constexpr std::size_t EncoderBufferSize = 16384;
constexpr int HashSize = 5003;
constexpr std::uint32_t EmptySlot = 0xffffffffu;

// Packs codes least significant bit first and hands the bytes to a pipe in
// pieces of EncoderBufferSize.
class CodeWriter
{
public:
    explicit CodeWriter(BytePipe &out) : out_(out) { buffer_.reserve(EncoderBufferSize); }

    int width = 9;
    int largest = 511;  // largest code of the current width

    // Writes code; nextCode is the first unassigned code, whose growth past
    // the largest code of the width widens the codes that follow.
    void Put(int code, int nextCode)
    {
        bits_ |= std::uint32_t(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            if (buffer_.size() == EncoderBufferSize)
                Flush();
            buffer_.push_back(std::uint8_t(bits_ & 0xff));
            bits_ >>= 8;
            count_ -= 8;
        }
        if (nextCode > largest) {
            ++width;
            largest = width == MaxWidth ? MaxCodes : (1 << width) - 1;
        }
    }

    // Writes the last partial byte, then everything still buffered; false
    // when the pipe ran out of memory on the way.
    bool Finish()
    {
        if (count_ > 0) {
            buffer_.push_back(std::uint8_t(bits_ & 0xff));
            bits_ = 0;
            count_ = 0;
        }
        Flush();
        return ok_;
    }

private:
    void Flush()
    {
        ok_ = ok_ && out_.Push(buffer_.data(), std::int64_t(buffer_.size()));
        buffer_.clear();
    }

    BytePipe &out_;
    std::vector<std::uint8_t> buffer_;
    std::uint32_t bits_ = 0;
    int count_ = 0;
    bool ok_ = true;
};

// The encoder's table: code strings keyed by prefix code and appended byte.
class StringTable
{
public:
    StringTable() : keys_(HashSize, EmptySlot), codes_(HashSize, 0) {}

    void Clear() { std::fill(keys_.begin(), keys_.end(), EmptySlot); }

    // The code of prefix followed by c, or -1 with slot set to the free slot
    // where it would go.
    int Find(int prefix, int c, int &slot) const
    {
        const std::uint32_t key = std::uint32_t(prefix) << 8 | std::uint32_t(c);
        int h = c * 16 + prefix;
        if (h >= HashSize)
            h -= HashSize;
        const int step = h == 0 ? 1 : HashSize - h;
        while (keys_[std::size_t(h)] != EmptySlot) {
            if (keys_[std::size_t(h)] == key)
                return codes_[std::size_t(h)];
            h -= step;
            if (h < 0)
                h += HashSize;
        }
        slot = h;
        return -1;
    }

    void Add(int slot, int prefix, int c, int code)
    {
        keys_[std::size_t(slot)] = std::uint32_t(prefix) << 8 | std::uint32_t(c);
        codes_[std::size_t(slot)] = std::uint16_t(code);
    }

private:
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint16_t> codes_;
};

void Encode(const std::vector<std::uint8_t> &input, CodeWriter &writer, StringTable &table,
            GFilterMeter *meter)
{
    int nextCode = FirstFree;
    writer.Put(ClearCode, nextCode);
    if (input.empty()) {
        writer.Put(EndCode, nextCode);
        return;
    }
    if (meter)
        meter->SetLimits(0, int(std::min<std::size_t>(input.size() - 1, 0x7fffffff)));
    int prefix = input[0];
    for (std::size_t p = 1; p < input.size(); ++p) {
        const int c = input[p];
        int slot = 0;
        const int code = table.Find(prefix, c, slot);
        if (code >= 0) {
            prefix = code;
            continue;
        }
        writer.Put(prefix, nextCode);
        if (nextCode < MaxCodes) {
            table.Add(slot, prefix, c, nextCode++);
        } else {
            // The table is full: start again from single bytes.
            table.Clear();
            nextCode = FirstFree;
            writer.Put(ClearCode, nextCode);
            writer.width = 9;
            writer.largest = 511;
        }
        prefix = c;
        if (meter && p % 1000 == 0)
            meter->SetValue(int(std::min<std::size_t>(p, 0x7fffffff)));
    }
    writer.Put(prefix, nextCode);
    writer.Put(EndCode, nextCode);
}

}  // namespace

Lzw::Lzw() = default;

Lzw::~Lzw() = default;

void Lzw::SetBufferSize(std::int64_t bytes)
{
    chunkSize_ = std::max<std::int64_t>(bytes, 0);
}

void Lzw::SetOutputLimit(std::int64_t bytes)
{
    outputLimit_ = std::max<std::int64_t>(bytes, 0);
}

void Lzw::Begin(BytePipe *in, GFile *file)
{
    pipe_ = in;
    file_ = in ? nullptr : file;
    inputLeft_ = (pipe_ || file_) ? chunkSize_ : 0;
    chunkSize_ = 0;
    chunk_.assign(ChunkPadding, 0);
    chunkBits_ = bitPos_ = 0;
    width_ = 9, next_ = NoCodeYet;
    oldEntry_ = 0, oldStart_ = 0;
    ended_ = false;
    resetPending_ = false;
    if (history_.size() < Literals + CopySlack) {
        history_.resize(Literals + CopySlack);
        for (std::size_t i = 0; i < Literals; ++i) {
            history_[i] = std::uint8_t(i);
            table_[i] = Pack(i, 1, i);
        }
    }
    historySize_ = delivered_ = Literals;
}

// Keeps the bytes not yet read whole and appends the next piece of the
// input: no more than the stream's length, and no more than the pipe holds
// or the file has left, so a huge size field allocates nothing.
bool Lzw::Refill()
{
    const std::size_t keep = std::size_t((chunkBits_ - (bitPos_ & ~std::int64_t(7))) / 8);
    const std::size_t from = std::size_t(bitPos_ >> 3);
    std::memmove(chunk_.data(), chunk_.data() + from, keep);
    bitPos_ &= 7;
    std::int64_t want = std::min(inputLeft_, std::int64_t(InputPiece));
    want = std::min(want, pipe_ ? pipe_->Sizeof() : std::max<std::int64_t>(file_ ? file_->GetSize() - file_->GetPosition() : 0, 0));
    if (want <= 0)
        return false;
    chunk_.resize(keep + std::size_t(want) + ChunkPadding);
    const std::int64_t got = std::max<std::int64_t>(pipe_ ? pipe_->Pop(chunk_.data() + keep, want) : file_->Read(chunk_.data() + keep, want), 0);
    std::fill(chunk_.begin() + std::ptrdiff_t(keep) + got, chunk_.end(), 0);
    inputLeft_ = got > 0 ? inputLeft_ - got : 0;
    chunkBits_ = std::int64_t(keep + std::size_t(got)) * 8;
    return got > 0;
}

// Decodes codes until the history holds want bytes, the stream ends, or the
// table resets with bytes still to deliver.
//
// Between table resets the history holds what one table's codes produced, a
// few megabytes at the very most.
//
// The loop keeps its state in locals: stores through byte pointers would
// otherwise make the compiler reload every member after each one. What is
// rare (the first code of a table, a clear or end code, a code not defined
// yet, a wider code, the end of the input or of the room) is tested for
// together, so that an ordinary code costs few tests.
void Lzw::Decode(std::size_t want)
{
    const std::uint8_t *in = chunk_.data();
    std::int64_t inBits = chunkBits_;
    std::int64_t bitPos = bitPos_;
    int width = width_, next = next_;
    // What changes only with the width, kept at hand: the shift that takes a
    // code from a 64-bit window, the last bit position a whole code can
    // start at, and the next code at which codes grow a bit.
    int shift = 64 - width;
    std::int64_t lastBit = inBits - width;
    int growAt = (1 << width) - 1;
    std::uint64_t oldEntry = oldEntry_;
    std::size_t oldStart = oldStart_;
    std::size_t size = historySize_;
    std::uint64_t *const table = table_;
    std::uint8_t *out = history_.data();
    // Every string fits below limit + LongestString, so the room is
    // checked once for a batch of codes, together with want.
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
        // Codes come most significant bit first; the zero padding after the
        // piece lets the last one read eight whole bytes.
        std::uint64_t window;
        std::memcpy(&window, in + (bitPos >> 3), sizeof window);
        window = __builtin_bswap64(window) << (bitPos & 7);
        const int code = int(window >> shift);
        bitPos += width;
        // One test, without a branch on literal or not, which data decides.
        // Right after a reset next is NoCodeYet, so every code comes here.
        if ((unsigned(code - ClearCode) < 2) | (code >= next)) [[unlikely]] {
            if (code == ClearCode) {
                width = 9, shift = 64 - width, lastBit = inBits - width, growAt = 511;
                next = NoCodeYet;
                if (size > delivered_) {
                    resetPending_ = true;
                    break;
                }
                size = delivered_ = Literals;
                continue;
            }
            if (next == NoCodeYet && code < ClearCode) {
                // The first code of a table is a literal and adds no entry.
                oldEntry = table[code];
                out[size] = std::uint8_t(code);
                oldStart = size++;
                next = FirstFree;
                continue;
            }
            if (code == EndCode || code > next || next == NoCodeYet) {
                ended_ = true;  // the end, or a code not defined yet: the stream is cut short
                break;
            }
            // code == next: the last string followed by its own first byte,
            // which the new entry below is.
        }
        const std::uint64_t entry = Put(table, code, next, oldEntry, oldStart, out, size);
        oldEntry = entry;
        oldStart = size;
        size += Length(entry);
        // Widths grow when next reaches 511, 1023 and 2047; at 4095 the
        // table is full without a clear code and the decoder starts again
        // by itself.
        if (++next == growAt) [[unlikely]] {
            if (width < MaxWidth) {
                ++width, --shift, --lastBit;
                growAt = 2 * growAt + 1;
            } else {
                width = 9, next = NoCodeYet;
                resetPending_ = true;
                break;
            }
        }
    }
    bitPos_ = bitPos;
    width_ = width, next_ = next;
    oldEntry_ = oldEntry, oldStart_ = oldStart;
    historySize_ = size;
}

std::int64_t Lzw::Read(std::uint8_t *out, std::int64_t size)
{
    std::int64_t done = 0;
    while (done < size) {
        if (delivered_ < historySize_) {
            done += std::int64_t(Deliver(out + done, std::size_t(size - done)));
            continue;
        }
        if (resetPending_) {  // everything of the old table is out: drop it
            historySize_ = delivered_ = Literals;
            resetPending_ = false;
        }
        if (ended_)
            break;
        Decode(historySize_ + std::size_t(size - done));
    }
    return done;
}

bool Lzw::Decompress(BytePipe *out, BytePipe *in, GFile *file)
{
    if (!out || (!in && !file))
        return false;
    Begin(in, file);
    std::uint8_t piece[16384];
    std::int64_t left = outputLimit_ > 0 ? outputLimit_ : std::numeric_limits<std::int64_t>::max();
    while (left > 0) {
        const std::int64_t got = Read(piece, std::min<std::int64_t>(left, sizeof piece));
        if (got <= 0 || !out->Push(piece, got))
            break;
        left -= got;
    }
    return true;
}

bool Lzw::Compress(BytePipe *out, BytePipe *in)
{
    if (!out || !in)
        return false;
    // Everything that can run out of memory is taken before the input is
    // consumed or anything is pushed.
    try {
        std::vector<std::uint8_t> input(std::size_t(std::max<std::int64_t>(in->Sizeof(), 0)));
        StringTable table;
        CodeWriter writer(*out);
        in->Pop(input.data(), std::int64_t(input.size()));
        Encode(input, writer, table, Meter);
        return writer.Finish();
    } catch (const std::bad_alloc &) {
        return false;
    }
}
