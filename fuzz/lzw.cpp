// Arbitrary bytes through Lzw::Decompress as a TIFF strip: the first two
// bytes give the chunk size, the rest is the stream, read once from a pipe
// and once from a file, which must give the same bytes. The same bytes also
// go through Compress and must come back from the GIF reader.
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/GdcGif.h"
#include "filters/Lzw.h"
#include "fuzz/MemoryFile.h"
#include "zul/core/BytePipe.h"

namespace {

std::vector<std::uint8_t> Drain(BytePipe &pipe)
{
    std::vector<std::uint8_t> bytes(std::size_t(pipe.Sizeof()));
    pipe.Pop(bytes.data(), std::int64_t(bytes.size()));
    return bytes;
}

void CheckDecompress(const std::uint8_t *data, std::size_t size)
{
    static MemoryFile file("lzw-in");
    if (size < 2 || !file.Set(data + 2, size - 2))
        return;
    const std::int64_t chunk = data[0] << 8 | data[1];
    Lzw lzw;
    BytePipe in, fromPipe, fromFile;
    in.Push(data + 2, std::int64_t(size - 2));
    lzw.SetBufferSize(chunk);
    if (!lzw.Decompress(&fromPipe, &in, nullptr))
        __builtin_trap();
    GFile input;
    if (!input.Open(file.Path(), O_READ))
        return;
    lzw.SetBufferSize(chunk);
    if (!lzw.Decompress(&fromFile, nullptr, &input) || Drain(fromPipe) != Drain(fromFile))
        __builtin_trap();
}

// One row of the bytes, written as a GIF and read back.
void CheckCompress(const std::uint8_t *data, std::size_t size)
{
    static MemoryFile file("lzw-gif");
    if (size == 0 || size > 0xffff)
        return;
    GMemDC surface(int(size), 1, 8);
    std::memcpy(surface[0], data, size);
    {
        GdcGif writer;
        if (!writer.Open(file.Path(), O_WRITE) || !writer.WriteSurface(&surface))
            __builtin_trap();
    }
    GdcGif reader;
    GMemDC back;
    if (!reader.Open(file.Path(), O_READ) || !reader.ReadSurface(&back) || back.X() != int(size) ||
        std::memcmp(back[0], data, size) != 0)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    CheckDecompress(data, size);
    CheckCompress(data, size);
    return 0;
}
