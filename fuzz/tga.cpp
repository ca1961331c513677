// Fuzz entry: the TGA reader.
#include "filters/GdcTga.h"
#include "fuzz/FilterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return FuzzReadThenWrite<GdcTga>("tga", data, size);
}
