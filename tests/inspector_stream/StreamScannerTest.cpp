#include <gtest/gtest.h>

#include <random>

#include "StreamFiles.h"
#include "inspector/streams/GMpegAudioHeader.h"
#include "inspector/streams/GStreamScanner.h"
#include "inspector/streams/StreamExaminer.h"

namespace
{

// Both steps of the scan over bytes[0, size) holding the whole file.
std::optional<std::string> ScanWhole(const std::uint8_t *bytes, std::size_t size)
{
    std::vector<StreamEvent> events;
    GStreamScanner::FindEvents(bytes, size, size, 0, events);
    GStreamScanner scanner;
    scanner.Replay(events);
    return scanner.Report();
}

// Reading the file in chunks must find exactly what one scan over all of it finds.
TEST(StreamScanner, ChunkedFileScanEqualsOneWholeScan)
{
    ScratchFolder scratch;
    std::mt19937 random(1848);
    int recognised = 0;
    for (int round = 0; round < 12; ++round)
    {
        const std::size_t size = STREAM_CHUNK_SIZE + random() % (2 * STREAM_CHUNK_SIZE);
        const Bytes bytes = RandomStream(random, size);
        const auto whole = ScanWhole(bytes.data(), bytes.size());
        recognised += whole.has_value();
        EXPECT_EQ(ExamineStream(scratch.Write("random.bin", bytes)), whole) << round;
    }
    EXPECT_GT(recognised, 0);  // the cases are not all trivial
}

// How many headers, up to MP3_RUN, follow one another from `at`, by the definition.
int HeadersInARow(const Bytes &bytes, std::size_t at)
{
    int count = 0;
    while (count < GStreamScanner::MP3_RUN && at + 4 <= bytes.size())
    {
        const auto header = GMpegAudioHeader::Parse(bytes.data() + at);
        if (!header)
            break;
        ++count;
        at += std::size_t(header->FrameLength);
    }
    return count;
}

// Every header is an audio event that tells, as the definition does, whether
// a run starts there and whether a header or the end follows its frame: the
// search keeps the frames after one candidate for the next, which must not
// carry a run over into a header the frames do not lead to.
TEST(StreamScanner, AudioEventsTellTheHeadersThatFollowThem)
{
    std::mt19937 random(606);
    for (int round = 0; round < 6; ++round)
    {
        const Bytes bytes = RandomStream(random, 200'000);
        std::vector<StreamEvent> events;
        GStreamScanner::FindEvents(bytes.data(), bytes.size(), bytes.size(), 0, events);
        std::size_t audio = 0;
        int runs = 0;
        for (std::size_t at = 0; at + 4 <= bytes.size(); ++at)
        {
            const auto header = GMpegAudioHeader::Parse(bytes.data() + at);
            if (!header)
                continue;
            while (audio < events.size() &&
                   (events[audio].kind != StreamEvent::AUDIO || events[audio].position < std::int64_t(at)))
                ++audio;
            ASSERT_LT(audio, events.size()) << "no event for the header at " << at;
            ASSERT_EQ(events[audio].position, std::int64_t(at));
            const int inARow = HeadersInARow(bytes, at);
            EXPECT_EQ(events[audio].startsRun, inARow == GStreamScanner::MP3_RUN) << at;
            EXPECT_EQ(events[audio].followed, inARow > 1 || at + std::size_t(header->FrameLength) == bytes.size())
                << at;
            runs += events[audio].startsRun;
        }
        EXPECT_GT(runs, 0) << round;  // the runs are not all broken
    }
}

// Short inputs in buffers of their exact size: a read past the end is caught
// by the address sanitizer.
TEST(StreamScanner, NeverReadsPastTheEndOfTheData)
{
    std::mt19937 random(77);
    const std::uint8_t alphabet[] = {0x00, 0x00, 0x01, 0xFF, 0xFB, 0xB3, 0xB5, 0x90, 0x64, 0x13};
    for (int round = 0; round < 20000; ++round)
    {
        Bytes bytes(random() % 48);
        for (auto &byte : bytes)
            byte = alphabet[random() % sizeof alphabet];
        auto heap = std::make_unique<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), heap.get());
        (void)ScanWhole(heap.get(), bytes.size());
    }
}

}  // namespace
