// Variable-width LZW: Compress writes GIF image data (codes least significant
// bit first), Decompress reads TIFF strips (codes most significant bit first,
// the code width growing one code earlier than in GIF).
#pragma once

#include <cstdint>

#include "filters/LzwDecoder.h"

class BytePipe;
class GFile;
class GFilterMeter;

class Lzw : private LzwDecoder<Lzw, MsbFirst>
{
public:
    Lzw();
    virtual ~Lzw();
    Lzw(const Lzw &) = delete;
    Lzw &operator=(const Lzw &) = delete;

    // Progress of Compress: limits 0 to the input length - 1, the input
    // position every 1000 bytes. Not owned; null reports nothing.
    GFilterMeter *Meter = nullptr;

    // How many compressed bytes the next Decompress or Begin takes from its
    // input; each of them consumes it.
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

    // Streaming decoding, for readers that place the bytes themselves: Begin
    // starts a stream on in, or on file when in is null (the buffer size set
    // before is its length); Read then gives its next bytes, fewer than asked
    // only at its end. Nothing but the current table's strings is held, so
    // a stream of any length needs a few megabytes at most.
    void Begin(BytePipe *in, GFile *file);
    using LzwDecoder::Read;

private:
    friend class LzwDecoder<Lzw, MsbFirst>;
    // Widths grow when the next free code reaches 511, 1023 and 2047; at
    // 4095 the table is full without a clear code and the decoder starts
    // again by itself.
    static constexpr LzwRules Rules{.earlyChange = 1, .keepFullTable = false, .lenientFirstCode = false};
    static constexpr int ClearCode() { return 256; }
    std::size_t NextPieceSize() const;
    std::size_t ReadPiece(std::uint8_t *to, std::size_t size);

    std::int64_t chunkSize_ = 0;
    std::int64_t outputLimit_ = 0;
    // Input: what is left of the stream.
    BytePipe *pipe_ = nullptr;
    GFile *file_ = nullptr;
    std::int64_t inputLeft_ = 0;
};

extern template class LzwDecoder<Lzw, MsbFirst>;
