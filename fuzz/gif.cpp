// Arbitrary bytes through the GIF reader. An image it reads is written out
// and read back, and must come back the same.
#include <cstdint>
#include <cstring>

#include "filters/GdcGif.h"
#include "fuzz/MemoryFile.h"

namespace {

bool SameImage(const GSurface &a, const GSurface &b)
{
    if (a.X() != b.X() || a.Y() != b.Y() || a.GetBits() != b.GetBits())
        return false;
    for (int y = 0; y < a.Y(); ++y) {
        if (std::memcmp(a[y], b[y], std::size_t(a.X())) != 0)
            return false;
    }
    return true;
}

void CheckRoundTrip(GSurface &surface)
{
    static MemoryFile output("gif-out");
    {
        GdcGif writer;
        if (!writer.Open(output.Path(), O_WRITE) || !writer.WriteSurface(&surface))
            __builtin_trap();
    }
    GdcGif reader;
    GMemDC back;
    if (!reader.Open(output.Path(), O_READ) || !reader.ReadSurface(&back) || !SameImage(surface, back))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static MemoryFile input("gif-in");
    if (!input.Set(data, size))
        return 0;
    GdcGif gif;
    GMemDC surface;
    if (!gif.Open(input.Path(), O_READ) || !gif.ReadSurface(&surface))
        return 0;
    // Images of up to 16384 pixels reach every path of the writer (its code
    // table fills and starts again); larger ones only slow the run.
    if (std::int64_t(surface.X()) * surface.Y() <= 1 << 14)
        CheckRoundTrip(surface);
    return 0;
}
