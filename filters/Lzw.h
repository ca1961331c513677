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
    // Decodes one stream from in, or from file when in is null, pushing the
    // bytes to out. False only when out or both inputs are null; a stream that
    // ends early or holds a code not yet defined ends the call with true.
    bool Decompress(BytePipe *out, BytePipe *in, GFile *file);
    // Takes every byte held by in and pushes their LZW stream to out. False
    // (and nothing pushed) when a pipe is missing or memory runs out.
    bool Compress(BytePipe *out, BytePipe *in);

private:
    // Decoder.
    void InitTable();
    bool TakeChunk(BytePipe *in, GFile *file);
    int GetCode();
    bool AddString(int code, std::uint8_t last);

    int codeWidth_ = 9;
    int nextCode_ = 258;
    std::int64_t chunkSize_ = 0;
    std::vector<std::uint8_t> chunk_;  // the compressed input of one call
    std::int64_t bitPos_ = 0;          // next unread bit of chunk_
    std::vector<std::uint8_t> pool_;   // the bytes of every code's string
    std::int64_t poolUsed_ = 0;
    std::uint32_t starts_[4096] = {};
    std::uint32_t lengths_[4096] = {};
};
