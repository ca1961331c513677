#include "filters/TiffStrip.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "filters/Lzw.h"
#include "filters/WholeInflate.h"
#include "zul/core/GFile.h"

namespace
{

// Deflate strips up to this size, packed and unpacked, are read whole and
// inflated in one call; larger ones (a whole image in one strip) are
// inflated a piece at a time, straight into their rows, so that reading
// needs little more memory than the surface.
constexpr std::int64_t kWholeStrip = 4 << 20;

}  // namespace

struct TiffStrip::Inflater
{
    z_stream stream{};
    bool ready = false;
    bool ended = false;

    Inflater() { ready = inflateInit(&stream) == Z_OK && Reset(); }
    ~Inflater() { inflateEnd(&stream); }

    // Each strip is a stream of its own. Its checksum is not computed: a
    // mismatch would only show once the strip's rows are already placed.
    bool Reset() { return inflateReset(&stream) == Z_OK && inflateValidate(&stream, 0) == Z_OK; }
};

TiffStrip::TiffStrip(GFile &file, ::Lzw &codec, std::int64_t compression)
    : file_(file), codec_(codec), compression_(compression)
{
}

TiffStrip::~TiffStrip() = default;

bool TiffStrip::Supported(std::int64_t compression)
{
    return compression == None || compression == Lzw || compression == PackBits || compression == Deflate ||
           compression == OldDeflate;
}

// A PackBits run of two bytes gives 128; an LZW code of at least 9 bits
// gives under 4096; deflate cannot expand a byte into more than 1032.
// Uncompressed strips may be cut short, but a file holding less than a
// sixteenth of its image has a false header.
std::int64_t TiffStrip::MostBytesPerByte(std::int64_t compression)
{
    switch (compression) {
    case Lzw:
        return 4096;
    case PackBits:
        return 64;
    case Deflate:
    case OldDeflate:
        return 1032;
    default:
        return 16;
    }
}

void TiffStrip::Begin(std::int64_t bytes, std::int64_t decoded)
{
    literal_ = run_ = 0;
    wholePending_ = false;
    unpackedSize_ = unpackedAt_ = 0;
    if (compression_ == Lzw) {
        codec_.SetBufferSize(bytes);
        codec_.Begin(nullptr, &file_);
        return;
    }
    // Uncompressed rows are read straight from the file, through its own
    // buffer: a source of their own would read ahead of every small strip.
    if (compression_ == None)
        return;
    source_.emplace(file_, bytes);
    if (compression_ != Deflate && compression_ != OldDeflate)
        return;
    if (!inflater_)
        inflater_ = std::make_unique<Inflater>();
    else
        inflater_->ready = inflater_->Reset();
    inflater_->ended = false;
    inflater_->stream.avail_in = 0;
    if (bytes <= kWholeStrip && decoded <= kWholeStrip)
        InflateWhole(bytes, decoded);
}

void TiffStrip::InflateWhole(std::int64_t bytes, std::int64_t decoded)
{
    if (!whole_)
        whole_ = std::make_unique<WholeInflate>();
    packed_.resize(std::size_t(bytes));
    packedSize_ = std::size_t(source_->Take(packed_.data(), bytes));
    source_.reset();
    decoded_ = std::size_t(decoded);
    wholePending_ = true;
}

// The strip is inflated at its first piece: straight into it when the strip
// is one row, as wide images are stored. A strip libdeflate refuses
// (damaged, or holding more than its rows) goes to zlib from the bytes read,
// which yields what it yields piece by piece.
std::int64_t TiffStrip::FillWhole(std::uint8_t *out, std::int64_t size)
{
    wholePending_ = false;
    const bool direct = std::size_t(size) >= decoded_;
    if (!direct)
        unpacked_.resize(std::max(unpacked_.size(), decoded_));
    const std::int64_t produced = whole_->Run(packed_.data(), packedSize_, direct ? out : unpacked_.data(), decoded_);
    if (produced < 0) {
        inflater_->stream.next_in = packed_.data();
        inflater_->stream.avail_in = uInt(packedSize_);
        return Fill(out, size);
    }
    inflater_->ended = true;
    if (direct)
        return produced;
    unpackedSize_ = std::size_t(produced);
    return Fill(out, size);
}

std::int64_t TiffStrip::Fill(std::uint8_t *out, std::int64_t size)
{
    switch (compression_) {
    case Lzw:
        return codec_.Read(out, size);
    case PackBits:
        return FillPackBits(out, size);
    case Deflate:
    case OldDeflate:
        break;
    default:
        return file_.Read(out, size);
    }
    if (wholePending_)
        return FillWhole(out, size);
    if (unpackedAt_ < unpackedSize_) {
        const std::size_t n = std::min(unpackedSize_ - unpackedAt_, std::size_t(size));
        std::memcpy(out, unpacked_.data() + unpackedAt_, n);
        unpackedAt_ += n;
        return std::int64_t(n);
    }
    Inflater &z = *inflater_;
    z.stream.next_out = out;
    z.stream.avail_out = uInt(size);
    while (z.ready && !z.ended && z.stream.avail_out > 0) {
        if (z.stream.avail_in == 0) {
            const std::uint8_t *data = nullptr;
            const std::size_t got = source_ ? source_->Piece(data) : 0;
            if (got == 0)
                break;
            z.stream.next_in = const_cast<Bytef *>(data);
            z.stream.avail_in = uInt(got);
        }
        // Z_FINISH: when the strip ends within this call, zlib keeps no
        // copy of the output for a window; it then says Z_BUF_ERROR while
        // the strip goes on beyond the bytes asked for.
        const uInt inBefore = z.stream.avail_in, outBefore = z.stream.avail_out;
        const int status = inflate(&z.stream, Z_FINISH);
        const bool stuck = z.stream.avail_in == inBefore && z.stream.avail_out == outBefore;
        z.ended = status != Z_OK && (status != Z_BUF_ERROR || stuck);  // the stream's end, or damage
    }
    return size - std::int64_t(z.stream.avail_out);
}

std::int64_t TiffStrip::FillPackBits(std::uint8_t *out, std::int64_t size)
{
    std::int64_t done = 0;
    while (done < size) {
        if (literal_ > 0) {
            const std::int64_t n = source_->Take(out + done, std::min<std::int64_t>(literal_, size - done));
            if (n == 0)
                break;
            done += n;
            literal_ -= int(n);
            continue;
        }
        if (run_ > 0) {
            const std::int64_t n = std::min<std::int64_t>(run_, size - done);
            std::memset(out + done, value_, std::size_t(n));
            done += n;
            run_ -= int(n);
            continue;
        }
        std::uint8_t code = 0;
        if (!source_->Next(code))
            break;
        const int n = std::int8_t(code);
        if (n >= 0)
            literal_ = n + 1;
        else if (n != -128 && source_->Next(value_))
            run_ = 1 - n;
    }
    return done;
}
