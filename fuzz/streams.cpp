// Fuzz entry: the stream examination. Every candidate search this processor
// runs must find the same events, for all events and for start codes alone, passing over the frames of runs must not
// change the report, and reading the file in short chunks must
// report what one scan over all its bytes reports, on the caller's thread:
// starting worker threads and their buffers for every input would take most
// of the run.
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
std::vector<StreamEvent> SameEventsEverywhere(const std::uint8_t *data, std::size_t size, std::size_t limit,
                                              Sought sought = Sought::FRAMES_AND_START_CODES)
{
    static const std::vector<NextBeginningsFunction> all[2] = {
        NextBeginningsImplementations(Sought::FRAMES_AND_START_CODES),
        NextBeginningsImplementations(Sought::START_CODES)};
    const std::vector<NextBeginningsFunction> &searches = all[sought == Sought::START_CODES];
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
    SameEventsEverywhere(data, size, size, Sought::START_CODES);
    GStreamScanner scanner(GStreamScanner::ExactEventsOf(data, size));
    scanner.Replay(SameEventsEverywhere(data, size, size));
    const auto whole = scanner.Report();
    // Passing over frames changes nothing in what is found.
    std::vector<StreamEvent> exact;
    GStreamScanner::FindEvents(data, size, size, 0, exact, FastestNextBeginnings(), false);
    GStreamScanner exactScanner(GStreamScanner::ExactEventsOf(data, size));
    exactScanner.Replay(exact);
    if (exactScanner.Report() != whole)
        std::abort();

    static const ScratchFile file("streams");
    if (!FillScratch(file.path, data, size))
        return 0;
    // Chunks that step 1 KiB at a time, so that small inputs cross many cuts;
    // behind an ID3v2 tag the examination starts later and may differ.
    const auto examined = ExamineStreamIn(file.path, GStreamScanner::LOOK_AHEAD + 1024, 0);
    if (examined != whole && !(size >= 3 && std::memcmp(data, "ID3", 3) == 0))
        std::abort();
    return 0;
}
