#include "filters/Lzw.h"

#include <algorithm>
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

// Zero bytes after the compressed chunk, so that a code is always read
// from three whole bytes.
constexpr std::size_t ChunkPadding = 3;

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

// Reads this call's compressed bytes: no more than the chunk size, and no
// more than the pipe holds or the file has left, so a huge size field from
// a damaged file allocates nothing it cannot fill.
bool Lzw::TakeChunk(BytePipe *in, GFile *file)
{
    std::int64_t size = chunkSize_;
    chunkSize_ = 0;
    if (in)
        size = std::min(size, in->Sizeof());
    else
        size = std::min(size, std::max<std::int64_t>(file->GetSize() - file->GetPosition(), 0));
    try {
        chunk_.resize(std::size_t(size) + ChunkPadding);
    } catch (const std::bad_alloc &) {
        chunk_.clear();
        return false;
    }
    const std::int64_t got = std::max<std::int64_t>(in ? in->Pop(chunk_.data(), size) : file->Read(chunk_.data(), size), 0);
    std::fill(chunk_.begin() + got, chunk_.end(), 0);
    chunkBits_ = got * 8;
    return true;
}

// Makes room for more decoded bytes plus the slack the short copies write
// into; false when memory runs out.
bool Lzw::Grow(std::size_t more)
{
    try {
        output_.resize(std::max(outputSize_ + more + CopySlack, output_.size() * 2));
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

// Every code's string is a stretch of the output already decoded: the
// string of a new code is the previous code's output followed by the first
// byte of the output that comes after it. So strings are never copied into
// a table, and nothing can be written past the end of one.
//
// The loop keeps its state in locals: stores through byte pointers would
// otherwise make the compiler reload every member after each one.
void Lzw::Decode()
{
    const std::uint8_t *const in = chunk_.data();
    const std::int64_t inBits = chunkBits_;
    std::int64_t bitPos = 0;
    int width = 9, next = FirstFree;
    int old = -1;  // none right after a table reset
    std::size_t oldStart = 0, oldLength = 0;
    std::size_t size = outputSize_;
    const std::size_t limit = outputLimit_ > 0 ? std::size_t(outputLimit_) : std::numeric_limits<std::size_t>::max();
    while (inBits - bitPos >= width && size < limit) {
        // Codes come most significant bit first; the zero padding after the
        // chunk lets the last one read three whole bytes.
        const std::uint8_t *p = in + (bitPos >> 3);
        const std::uint32_t window = std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        const int code = int((window >> (24 - int(bitPos & 7) - width)) & ((1u << width) - 1));
        bitPos += width;
        if (code == ClearCode) {
            width = 9, next = FirstFree, old = -1;
            continue;
        }
        if (code == EndCode || code > next || (code == next && old < 0))
            break;  // the end, or a code not defined yet: the stream is cut short
        const bool repeat = code == next;  // a string followed by its own first byte
        const std::size_t start = code < ClearCode ? 0 : repeat ? oldStart : starts_[code];
        const std::size_t length = code < ClearCode ? 1 : repeat ? oldLength + 1 : lengths_[code];
        outputSize_ = size;
        if (size + length + CopySlack > output_.size() && !Grow(length))
            break;
        std::uint8_t *out = output_.data();
        if (code < ClearCode) {
            out[size] = std::uint8_t(code);
        } else if (length <= CopySlack) {
            std::memmove(out + size, out + start, CopySlack);  // a fixed size copies fastest
            if (repeat)
                out[size + oldLength] = out[start];
        } else {
            std::memcpy(out + size, out + start, length - (repeat ? 1 : 0));
            if (repeat)
                out[size + oldLength] = out[start];
        }
        if (old >= 0) {
            starts_[next] = oldStart;
            lengths_[next] = std::uint32_t(oldLength + 1);
            ++next;
            if (next == 511 || next == 1023 || next == 2047) {
                ++width;
            } else if (next == MaxCodes - 1) {
                // Full without a clear code: the decoder starts again by itself.
                width = 9, next = FirstFree;
                old = -1;
                size += length;
                continue;
            }
        }
        old = code;
        oldStart = size;
        oldLength = length;
        size += length;
    }
    outputSize_ = std::min(size, limit);
}

bool Lzw::Decompress(BytePipe *out, BytePipe *in, GFile *file)
{
    if (!out || (!in && !file))
        return false;
    outputSize_ = 0;
    // Most strips expand two to four times; room for twice the input saves
    // the first few doublings.
    if (TakeChunk(in, file) && (output_.size() >= std::size_t(chunkBits_ / 4) || Grow(std::size_t(chunkBits_ / 4))))
        Decode();
    out->Push(output_.data(), std::int64_t(outputSize_));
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
