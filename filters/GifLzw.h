// The LZW decoder of a GIF image's data: codes least significant bit first,
// in sub-blocks, widening when the next free code reaches the width's limit,
// the table kept once full until a clear code.
#pragma once

#include <cstdint>

#include "filters/LzwDecoder.h"

class GFile;

class GifLzw : private LzwDecoder<GifLzw, LsbFirst>
{
public:
    // The data sub-blocks start at the file's position.
    GifLzw(GFile &file, int codeSize);
    GifLzw(const GifLzw &) = delete;
    GifLzw &operator=(const GifLzw &) = delete;

    // Copies the next pixels to out: fewer than size only where the data ends.
    using LzwDecoder::Read;
    // True when the data ended with the end code rather than running out or
    // holding a code not defined yet.
    bool EndCodeSeen() const { return endCode_; }

private:
    friend class LzwDecoder<GifLzw, LsbFirst>;
    // A first code of a table beyond the pixels reads as pixel 0.
    static constexpr LzwRules Rules{.earlyChange = 0, .keepFullTable = true, .lenientFirstCode = true};
    int ClearCode() const { return clear_; }
    std::size_t NextPieceSize() const;
    std::size_t ReadPiece(std::uint8_t *to, std::size_t size);

    GFile &file_;
    int clear_;
    std::int64_t blockLeft_ = 0;  // bytes of the current sub-block not yet read
    bool inputEnded_ = false;
};

extern template class LzwDecoder<GifLzw, LsbFirst>;
