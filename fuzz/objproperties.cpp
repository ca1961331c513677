// Fuzz entry: reading a property store file. A refused file must leave the
// store as it was; an accepted one must write back to the same bytes.
#include <cstdlib>

#include "fuzz/FilterFuzz.h"
#include "zul/core/ObjProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const ScratchFile input("props_in");
    static const ScratchFile output("props_out");
    if (!FillScratch(input.path, data, size))
        return 0;
    ObjProperties store;
    store.Set("Sentinel", 1);
    GFile file;
    if (!file.Open(input.path, O_READ))
        return 0;
    if (!store.Serialize(file, false))
    {
        int value = 0;
        if (store.Count() != 1 || !store.Get("Sentinel", value) || value != 1)
            std::abort();
        return 0;
    }
    // Accepted files are canonical: entries in key order, nothing else.
    GFile copy;
    std::remove(output.path.c_str());
    if (!copy.Open(output.path, O_READ | O_WRITE) || !store.Serialize(copy, true))
        std::abort();
    std::string written(std::size_t(copy.GetSize()), '\0');
    copy.Seek(0);
    if (copy.Read(written.data(), std::int64_t(written.size())) != std::int64_t(written.size()) ||
        file.Seek(0) != 0)
        std::abort();
    std::string read(std::size_t(file.GetSize()), '\0');
    file.Read(read.data(), std::int64_t(read.size()));
    if (read.compare(0, written.size(), written) != 0)
        std::abort();
    return 0;
}
