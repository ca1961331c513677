#include "filters/Lzw.h"

#include <algorithm>
#include <cstring>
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

// Decoded bytes are handed to the output pipe in pieces of this size.
constexpr std::size_t OutputPiece = 65536;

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

Lzw::Lzw()
{
    InitTable();
}

Lzw::~Lzw() = default;

void Lzw::SetBufferSize(std::int64_t bytes)
{
    chunkSize_ = std::max<std::int64_t>(bytes, 0);
}

// Codes 0-255 are the single bytes, stored as the first 256 bytes of the pool.
void Lzw::InitTable()
{
    codeWidth_ = 9;
    nextCode_ = FirstFree;
    if (pool_.size() < 256)
        pool_.resize(16384);
    for (int v = 0; v < 256; ++v) {
        pool_[std::size_t(v)] = std::uint8_t(v);
        starts_[v] = std::uint32_t(v);
        lengths_[v] = 1;
    }
    std::fill(std::begin(lengths_) + 256, std::end(lengths_), 0u);
    poolUsed_ = 256;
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
        chunk_.resize(std::size_t(size));
    } catch (const std::bad_alloc &) {
        chunk_.clear();
        return false;
    }
    const std::int64_t got = in ? in->Pop(chunk_.data(), size) : file->Read(chunk_.data(), size);
    chunk_.resize(std::size_t(std::max<std::int64_t>(got, 0)));
    bitPos_ = 0;
    return true;
}

// The next code, most significant bit first; the end code when the input
// has fewer bits left than the code width.
int Lzw::GetCode()
{
    const std::int64_t totalBits = std::int64_t(chunk_.size()) * 8;
    if (totalBits - bitPos_ < codeWidth_)
        return EndCode;
    const std::size_t at = std::size_t(bitPos_ >> 3);
    std::uint32_t window = std::uint32_t(chunk_[at]) << 16;
    if (at + 1 < chunk_.size())
        window |= std::uint32_t(chunk_[at + 1]) << 8;
    if (at + 2 < chunk_.size())
        window |= chunk_[at + 2];
    const int shift = 24 - int(bitPos_ & 7) - codeWidth_;
    bitPos_ += codeWidth_;
    return int((window >> shift) & ((1u << codeWidth_) - 1));
}

// Adds the next code as the string of code followed by last. Strings only
// grow by one byte a code and the table is rebuilt at 4095 codes, so the
// pool needs at most about 7.4 MB; it grows on demand up to that.
bool Lzw::AddString(int code, std::uint8_t last)
{
    const std::uint32_t length = lengths_[code];
    const std::uint32_t start = starts_[code];
    std::uint32_t newStart = start;
    if (std::int64_t(start) + length != poolUsed_) {
        // Unless the string already ends the pool, copy it to the end.
        newStart = std::uint32_t(poolUsed_);
        poolUsed_ += length;
    }
    if (std::size_t(poolUsed_) + 1 > pool_.size()) {
        try {
            pool_.resize(std::max(pool_.size() * 2, std::size_t(poolUsed_) + 1));
        } catch (const std::bad_alloc &) {
            return false;
        }
    }
    if (newStart != start)
        std::memcpy(pool_.data() + newStart, pool_.data() + start, length);
    pool_[std::size_t(poolUsed_++)] = last;
    starts_[nextCode_] = newStart;
    lengths_[nextCode_] = length + 1;
    ++nextCode_;
    return true;
}

bool Lzw::Decompress(BytePipe *out, BytePipe *in, GFile *file)
{
    if (!out || (!in && !file))
        return false;
    InitTable();
    if (!TakeChunk(in, file))
        return true;
    std::vector<std::uint8_t> output;
    output.reserve(OutputPiece);
    auto emit = [&](int code) {
        const std::uint8_t *string = pool_.data() + starts_[code];
        output.insert(output.end(), string, string + lengths_[code]);
        if (output.size() < OutputPiece)
            return true;
        const bool pushed = out->Push(output.data(), std::int64_t(output.size()));
        output.clear();
        return pushed;
    };
    int old = -1;  // none right after a table reset
    for (int code = GetCode(); code != EndCode; code = GetCode()) {
        if (code == ClearCode) {
            InitTable();
            old = -1;
            continue;
        }
        if (code < nextCode_) {
            if (!emit(code) || (old >= 0 && !AddString(old, pool_[starts_[code]])))
                break;
        } else if (code == nextCode_ && old >= 0) {
            // A string followed by its own first byte.
            if (!AddString(old, pool_[starts_[old]]) || !emit(code))
                break;
        } else {
            break;  // a code not defined yet: the stream is cut short
        }
        old = code;
        if (nextCode_ == 511 || nextCode_ == 1023 || nextCode_ == 2047) {
            ++codeWidth_;
        } else if (nextCode_ == MaxCodes - 1) {
            // Full without a clear code: the decoder starts again by itself.
            InitTable();
            old = -1;
        }
    }
    if (!output.empty())
        out->Push(output.data(), std::int64_t(output.size()));
    chunk_.clear();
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
