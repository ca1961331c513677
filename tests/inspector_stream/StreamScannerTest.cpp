#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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

std::optional<std::string> ReplayOf(const std::vector<StreamEvent> &events)
{
    GStreamScanner scanner;
    scanner.Replay(events);
    return scanner.Report();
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
        std::vector<StreamEvent> found;
        GStreamScanner::FindEvents(bytes.data(), bytes.size(), bytes.size(), 0, found);
        const std::vector<StreamEvent> events = OneFrameEach(found);
        EXPECT_LT(found.size(), events.size()) << "runs of frames come as one event";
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

// A run of frames in one event counts as its frames do one at a time, also
// where a frame before it (a damaged header, or one of another stream) ends
// inside the run, exactly at one of its frames, or past it.
TEST(StreamScanner, ARunInOneEventCountsAsItsFramesOneAtATime)
{
    std::mt19937 random(4242);
    const std::uint8_t kIntruders[][4] = {{0xFF, 0xFB, 0x90, 0x64}, {0xFF, 0xF3, 0x18, 0x00}, {0xFF, 0xE3, 0x98, 0x00}};
    for (int round = 0; round < 40; ++round)
    {
        // Audio alone: a video start code would leave the frames uncounted.
        Bytes bytes;
        while (bytes.size() < 100'000)
        {
            // Frames hold a stray sync now and then, which the frame passes over.
            const std::uint8_t *header = kIntruders[random() % 3];
            const int length = GMpegAudioHeader::Parse(header)->FrameLength;
            for (auto frames = random() % 40; frames > 0; --frames)
            {
                bytes.insert(bytes.end(), header, header + 4);
                for (int k = 4; k < length; ++k)
                    bytes.push_back(random() % 400 ? 0x55 : 0xFF);
            }
            for (auto n = random() % 300; n > 0; --n)
                bytes.push_back(random() % 2 ? 0xFF : std::uint8_t(random() | 1));
        }
        std::vector<StreamEvent> events;
        GStreamScanner::FindEvents(bytes.data(), bytes.size(), bytes.size(), 0, events);
        // Audio events from nowhere in the gaps before runs: their frames
        // reach into the run at any point.
        std::vector<StreamEvent> mixed;
        for (std::size_t k = 0; k < events.size(); ++k)
        {
            const std::int64_t gapFrom = k ? events[k - 1].position + 1 : 0;
            if (events[k].Frames() > 1 && events[k].position > gapFrom && random() % 2)
            {
                StreamEvent &intruder = mixed.emplace_back();
                const std::int64_t before = 1 + std::int64_t(random() % 600);
                intruder.position = std::max(gapFrom, events[k].position - before);
                std::memcpy(intruder.bytes, kIntruders[random() % 3], 4);
                intruder.SetFrames(1);
                intruder.startsRun = random() % 2;
                intruder.followed = random() % 2;
            }
            mixed.push_back(events[k]);
        }
        EXPECT_EQ(ReplayOf(events), ReplayOf(OneFrameEach(events))) << round;
        EXPECT_EQ(ReplayOf(mixed), ReplayOf(OneFrameEach(mixed))) << round;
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
