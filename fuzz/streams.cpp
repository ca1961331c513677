// Fuzz entry: the stream examination. Every candidate search this processor
// runs must find the same events, and examining the file (read in chunks by
// the workers) must report what one scan over all its bytes reports.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/ScratchFile.h"
#include "inspector/streams/GStreamScanner.h"
#include "inspector/streams/StreamExaminer.h"

namespace
{

// The events of data[0, limit), each search alike; aborts when they differ.
std::vector<StreamEvent> SameEventsEverywhere(const std::uint8_t *data, std::size_t size,
                                              std::size_t limit)
{
    static const std::vector<NextBeginningFunction> searches = NextBeginningImplementations();
    std::vector<StreamEvent> first, other;
    GStreamScanner::FindEvents(data, size, limit, 0, first, searches.front());
    for (std::size_t n = 1; n < searches.size(); ++n)
    {
        other.clear();
        GStreamScanner::FindEvents(data, size, limit, 0, other, searches[n]);
        if (other != first)
            std::abort();
    }
    return first;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A limit short of the end: the last positions go by fewer bytes.
    SameEventsEverywhere(data, size, size - std::min<std::size_t>(size, 3));
    GStreamScanner scanner;
    scanner.Replay(SameEventsEverywhere(data, size, size));
    const auto whole = scanner.Report();

    static const ScratchFile file("streams");
    if (!FillScratch(file.path, data, size))
        return 0;
    // The examination starts behind an ID3v2 tag; one scan over all bytes does not.
    const bool tagged = size >= 3 && std::memcmp(data, "ID3", 3) == 0;
    if (ExamineStream(file.path) != whole && !tagged)
        std::abort();
    return 0;
}
