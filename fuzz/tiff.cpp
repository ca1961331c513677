// Fuzz entry: the TIFF reader.
#include "filters/GdcTiff.h"
#include "fuzz/FilterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return FuzzReadThenWrite<GdcTiff>("tiff", data, size);
}
