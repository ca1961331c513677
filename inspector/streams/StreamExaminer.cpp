#include "inspector/streams/StreamExaminer.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "inspector/streams/GStreamScanner.h"
#include "inspector/streams/StreamEventReader.h"
#include "zul/core/GFile.h"
#include "zul/core/GThread.h"

namespace
{

// The length of an ID3v2 tag at the start of the file, 0 without one. Its
// pictures are full of 0xFF bytes, so the scan starts behind it.
std::int64_t Id3v2TagLength(GFile &file)
{
    std::uint8_t h[10];
    if (file.Seek(0, 0) != 0 || file.Read(h, sizeof h) != sizeof h)
        return 0;
    if (h[0] != 'I' || h[1] != 'D' || h[2] != '3' || h[3] == 0xFF || h[4] == 0xFF)
        return 0;
    std::int64_t length = 0;
    for (int k = 6; k < 10; ++k)
    {
        if (h[k] & 0x80)  // sizes are 7 bits a byte
            return 0;
        length = length * 128 + h[k];
    }
    const bool footer = h[3] >= 4 && (h[5] & 0x10) != 0;  // a version 4 flag
    return 10 + length + (footer ? 10 : 0);
}

// What the search passed over in the file at path, read again.
GStreamScanner::ExactEvents ExactEventsOfFile(const std::string &path)
{
    return [path](std::int64_t from, std::int64_t to) {
        std::vector<StreamEvent> events;
        const std::size_t want = std::size_t(to - from) + GStreamScanner::LOOK_AHEAD;
        std::vector<std::uint8_t> bytes(want);
        GFile file;
        if (!file.Open(path, O_READ) || file.Seek(from, 0) != from)
            return events;
        const std::int64_t got = file.Read(bytes.data(), std::int64_t(want));
        if (got > 0)
            GStreamScanner::FindEvents(bytes.data(), std::size_t(got),
                                       std::min(std::size_t(got), std::size_t(to - from)), from, events,
                                       FastestNextBeginnings(), false);
        return events;
    };
}

// True when the GThread running the scan, if any, was asked to stop.
bool StopAsked()
{
    const GThread *self = GThread::Current();
    return self && self->StopRequested();
}

}  // namespace

std::optional<std::string> ExamineStream(const std::string &path)
{
    return ExamineStreamIn(path, STREAM_CHUNK_SIZE, StreamEventReader::DefaultWorkers());
}

std::optional<std::string> ExamineStreamIn(const std::string &path, std::size_t chunkSize,
                                           std::size_t workers)
{
    // A pipe would block the open and a device like /dev/zero never ends.
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    GFile file;
    if (!file.Open(path, O_READ))
        return std::nullopt;
    GStreamScanner scanner(ExactEventsOfFile(path));
    StreamEventReader chunks(path, Id3v2TagLength(file), chunkSize, workers);
    while (const auto *events = chunks.Next())
    {
        if (StopAsked())
            return std::nullopt;
        scanner.Replay(*events);
        if (!scanner.AudioAllowed())
            chunks.SeekStartCodesOnly();
    }
    return scanner.Report();
}
