// Fuzz entry: the PCX reader, then the writer on what it read.
#include "filters/GdcPcx.h"
#include "fuzz/FilterFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return FuzzReadThenWrite<GdcPcx>("pcx", data, size);
}
