// Fuzz entry: the PNG reader, then the writer on what it read.
#include "filters/GdcPng.h"
#include "fuzz/FilterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return FuzzReadThenWrite<GdcPng>("png", data, size);
}
