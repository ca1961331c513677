#include "filters/Lzw.h"

#include <algorithm>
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

template class LzwDecoder<Lzw, MsbFirst>;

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
    Restart();
}

// No more than the stream's length, and no more than the pipe holds or the
// file has left, so a huge size field allocates nothing.
std::size_t Lzw::NextPieceSize() const
{
    const std::int64_t left = pipe_ ? pipe_->Sizeof() : file_ ? file_->GetSize() - file_->GetPosition() : 0;
    return std::size_t(std::max<std::int64_t>(std::min(inputLeft_, left), 0));
}

std::size_t Lzw::ReadPiece(std::uint8_t *to, std::size_t size)
{
    const std::int64_t got = std::max<std::int64_t>(pipe_ ? pipe_->Pop(to, std::int64_t(size)) : file_->Read(to, std::int64_t(size)), 0);
    inputLeft_ = got > 0 ? inputLeft_ - got : 0;
    return std::size_t(got);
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
