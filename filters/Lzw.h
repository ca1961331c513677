// Variable-width LZW: Compress writes GIF image data (codes least significant
// bit first), Decompress reads TIFF strips (codes most significant bit first,
// the code width growing one code earlier than in GIF).
#pragma once

#include <cstdint>
#include <vector>

class BytePipe;
class GFile;
class GFilterMeter;

class Lzw
{
public:
    Lzw();
    virtual ~Lzw();
    Lzw(const Lzw &) = delete;
    Lzw &operator=(const Lzw &) = delete;

    // Progress of Compress: limits 0 to the input length - 1, the input
    // position every 1000 bytes. Not owned; null reports nothing.
    GFilterMeter *Meter = nullptr;

    // How many compressed bytes the next Decompress takes from its input;
    // each Decompress consumes it.
    void SetBufferSize(std::int64_t bytes);
    // Decompress stops after this many decoded bytes (0, the state after
    // construction: no limit). A reader that knows how much a strip should
    // hold sets it, so a small damaged strip cannot expand without bound.
    void SetOutputLimit(std::int64_t bytes);
    // Decodes one stream from in, or from file when in is null, pushing the
    // bytes to out. False only when out or both inputs are null; a stream that
    // ends early or holds a code not yet defined ends the call with true.
    bool Decompress(BytePipe *out, BytePipe *in, GFile *file);
    // Takes every byte held by in and pushes their LZW stream to out. False
    // (and nothing pushed) when a pipe is missing or memory runs out.
    bool Compress(BytePipe *out, BytePipe *in);

private:
    static constexpr std::size_t CopySlack = 16;

    // Decoder.
    bool TakeChunk(BytePipe *in, GFile *file);
    void Decode();
    bool Grow(std::size_t more);

    std::int64_t chunkSize_ = 0;
    std::int64_t outputLimit_ = 0;
    std::vector<std::uint8_t> chunk_;  // the compressed input of one call, zero padded
    std::int64_t chunkBits_ = 0;
    // The decoded bytes of one call (outputSize_ of them); the string of
    // every code is a stretch of them.
    std::vector<std::uint8_t> output_;
    std::size_t outputSize_ = 0;
    std::size_t starts_[4096] = {};
    std::uint32_t lengths_[4096] = {};
};
