#include "filters/GifLzw.h"

#include <algorithm>
#include <limits>

#include "zul/core/GFile.h"

template class LzwDecoder<GifLzw, LsbFirst>;

// After the literals the history holds a 0: data that does not start with a
// clear code makes its first string from the 0 that the previous code
// stands for until then.
GifLzw::GifLzw(GFile &file, int codeSize) : file_(file), clear_(1 << codeSize)
{
    Restart();
    history_[std::size_t(clear_)] = 0;
    historySize_ = delivered_ = std::size_t(clear_) + 1;
    next_ = clear_ + 2;
    oldEntry_ = table_[0];
    oldStart_ = std::size_t(clear_);
}

// Sub-blocks are read until a piece is full, so their sizes are not known
// before.
std::size_t GifLzw::NextPieceSize() const
{
    return inputEnded_ ? 0 : std::numeric_limits<std::size_t>::max();
}

// Appends the data of the next sub-blocks, up to the zero count or the end
// of the file.
std::size_t GifLzw::ReadPiece(std::uint8_t *to, std::size_t size)
{
    std::size_t got = 0;
    while (!inputEnded_ && got < size) {
        if (blockLeft_ == 0) {
            std::uint8_t count = 0;
            if (file_.Read(&count, 1) != 1 || count == 0) {
                inputEnded_ = true;
                break;
            }
            blockLeft_ = count;
        }
        const std::int64_t take = std::min<std::int64_t>(blockLeft_, std::int64_t(size - got));
        const std::int64_t read = std::max<std::int64_t>(file_.Read(to + got, take), 0);
        got += std::size_t(read);
        blockLeft_ -= read;
        inputEnded_ = read != take;
    }
    return got;
}
