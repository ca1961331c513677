// Fuzz entry: the JPEG reader, then the writer on what it read.
#include "filters/GdcJpeg.h"
#include "fuzz/FilterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return FuzzReadThenWrite<GdcJpeg>("jpeg", data, size);
}
