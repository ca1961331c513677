// The decoded bytes of one TIFF strip after another, handed out a piece at a
// time, so that a strip is decoded straight into the rows it fills and never
// held whole.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "filters/ByteSource.h"

class GFile;
class Lzw;
class WholeInflate;

class TiffStrip
{
public:
    enum Compression : std::int64_t
    {
        None = 1,
        ModifiedHuffman = 2,
        Lzw = 5,
        Deflate = 8,
        PackBits = 32773,
        OldDeflate = 32946,
    };

    TiffStrip(GFile &file, ::Lzw &codec, std::int64_t compression);
    ~TiffStrip();
    TiffStrip(const TiffStrip &) = delete;
    TiffStrip &operator=(const TiffStrip &) = delete;

    static bool Supported(std::int64_t compression);
    // How many image bytes one byte of the file can stand for at most.
    static std::int64_t MostBytesPerByte(std::int64_t compression);

    // Starts the strip of bytes bytes at the file's position, whose rows
    // hold decoded bytes.
    void Begin(std::int64_t bytes, std::int64_t decoded);
    // Copies the strip's next bytes to out; fewer than size only at the end
    // of its data.
    std::int64_t Fill(std::uint8_t *out, std::int64_t size);

private:
    struct Inflater;

    void InflateWhole(std::int64_t bytes, std::int64_t decoded);
    std::int64_t FillWhole(std::uint8_t *out, std::int64_t size);
    std::int64_t FillPackBits(std::uint8_t *out, std::int64_t size);

    GFile &file_;
    ::Lzw &codec_;
    std::int64_t compression_;
    std::optional<ByteSource> source_;
    std::unique_ptr<Inflater> inflater_;
    // A small Deflate strip, read and inflated whole.
    std::unique_ptr<WholeInflate> whole_;
    std::vector<std::uint8_t> packed_;
    std::size_t packedSize_ = 0;
    std::size_t decoded_ = 0;     // what its rows hold
    bool wholePending_ = false;  // read, not yet inflated
    std::vector<std::uint8_t> unpacked_;
    std::size_t unpackedSize_ = 0;
    std::size_t unpackedAt_ = 0;  // bytes of it handed out
    // PackBits codes run across rows: libtiff decodes a strip as one stream.
    int literal_ = 0;  // literal bytes still to copy
    int run_ = 0;      // repeats still to emit
    std::uint8_t value_ = 0;
};
