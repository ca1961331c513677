#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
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
    GStreamScanner scanner(GStreamScanner::ExactEventsOf(bytes, size));
    scanner.Replay(events);
    return scanner.Report();
}

// Reading the file in chunks must find exactly what one scan over all of it
// finds; also in small chunks, where the chunks searched once the stream is
// known to be video are searched for start codes alone.
TEST(StreamScanner, ChunkedFileScanEqualsOneWholeScan)
{
    ScratchFolder scratch;
    std::mt19937 random(1848);
    int recognised = 0, video = 0;
    for (int round = 0; round < 12; ++round)
    {
        const std::size_t size = STREAM_CHUNK_SIZE + random() % (2 * STREAM_CHUNK_SIZE);
        const Bytes bytes = RandomStream(random, size);
        const auto whole = ScanWhole(bytes.data(), bytes.size());
        recognised += whole.has_value();
        video += whole && whole->starts_with("Type: MPEG");
        const std::string path = scratch.Write("random.bin", bytes);
        EXPECT_EQ(ExamineStream(path), whole) << round;
        for (std::size_t workers : {0, 2})
            EXPECT_EQ(ExamineStreamIn(path, GStreamScanner::LOOK_AHEAD + 4000, workers), whole)
                << round << ", " << workers << " workers";
    }
    EXPECT_GT(recognised, 0);  // the cases are not all trivial
    EXPECT_GT(video, 0);
}

// Audio frames, each with a picture start code inside: the pictures count
// only where the frames do not.
void AudioFramesHoldingPictures(Bytes &bytes, int count)
{
    for (int frame = 0; frame < count; ++frame)
    {
        const std::size_t at = bytes.size();
        AudioFrames(bytes, {0xFF, 0xFB, 0x90, 0x64}, 417, 1);
        bytes[at + 100] = 0x00, bytes[at + 101] = 0x00, bytes[at + 102] = 0x01, bytes[at + 103] = 0x00;
    }
}

// Until the stream turns out to be video, its audio frames hide what lies
// inside them; after that, only its start codes count, in chunks searched
// for all events or for start codes alone.
TEST(StreamScanner, AudioBeforeVideoCountsAndAudioAfterItDoesNot)
{
    Bytes bytes;
    AudioFramesHoldingPictures(bytes, 200);
    SequenceHeader(bytes, {0x2D, 0x02, 0x40, 0x23, 0x02, 0xCE, 0xE0});
    Append(bytes, {0x00, 0x00, 0x01, 0xB5});  // MPEG-2
    for (int round = 0; round < 20; ++round)
    {
        PictureStartCodes(bytes, 50);
        AudioFramesHoldingPictures(bytes, 20);
    }
    const auto whole = ScanWhole(bytes.data(), bytes.size());
    ASSERT_TRUE(whole.has_value());
    // Every picture after the extension, and the one inside the last frame
    // before it, which no header follows.
    EXPECT_NE(whole->find("Frames: " + std::to_string(20 * (50 + 20) + 1) + "\n"), std::string::npos) << *whole;
    ScratchFolder scratch;
    const std::string path = scratch.Write("mixed.bin", bytes);
    for (std::size_t workers : {0, 1, 2})
        EXPECT_EQ(ExamineStreamIn(path, GStreamScanner::LOOK_AHEAD + 4000, workers), whole) << workers;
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

std::optional<std::string> ReplayOf(const Bytes &bytes, const std::vector<StreamEvent> &events)
{
    GStreamScanner scanner(GStreamScanner::ExactEventsOf(bytes.data(), bytes.size()));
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
        GStreamScanner::FindEvents(bytes.data(), bytes.size(), bytes.size(), 0, found, FastestNextBeginnings(), false);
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

// The position of an event's last frame.
std::int64_t LastFrameOf(const StreamEvent &event)
{
    if (event.kind != StreamEvent::AUDIO)
        return event.position;
    return event.position + std::int64_t(event.Frames() - 1) * GMpegAudioHeader::Parse(event.bytes)->FrameLength;
}

bool Before(const StreamEvent &a, const StreamEvent &b)
{
    return a.position < b.position;
}

// Frames the search passed over, and runs of frames in one event, count as
// the frames found one at a time do: also where a frame before them (a
// damaged header, or one of another stream) ends inside them, exactly where
// one begins, or past them, and in a video stream, where they do not count.
TEST(StreamScanner, PassedFramesCountAsTheFramesFoundOneAtATime)
{
    std::mt19937 random(4242);
    const std::uint8_t kHeaders[][4] = {{0xFF, 0xFB, 0x90, 0x64}, {0xFF, 0xF3, 0x18, 0x00}, {0xFF, 0xE3, 0x98, 0x00}};
    int passed = 0;
    for (int round = 0; round < 40; ++round)
    {
        Bytes bytes;
        const bool video = round % 4 == 0;
        if (video)
        {
            SequenceHeader(bytes, {0x2D, 0x02, 0x40, 0x23, 0x02, 0xCE, 0xE0});
            Append(bytes, {0x00, 0x00, 0x01, 0xB5});  // MPEG-2
        }
        while (bytes.size() < 100'000)
        {
            // Frames hold stray syncs, and in video pictures, which count there.
            const std::uint8_t *header = kHeaders[random() % 3];
            const int length = GMpegAudioHeader::Parse(header)->FrameLength;
            for (auto frames = random() % 40; frames > 0; --frames)
            {
                const std::size_t end = bytes.size() + std::size_t(length);
                bytes.insert(bytes.end(), header, header + 4);
                // Frames of one key may differ in mode, in emphasis or in the CRC bit.
                bytes[end - std::size_t(length) + 3] ^= std::uint8_t(random() % 8 == 0 ? 0x31 : 0);
                bytes[end - std::size_t(length) + 1] ^= std::uint8_t(random() % 8 == 0 ? 0x01 : 0);
                while (bytes.size() < end)
                {
                    const auto pick = random() % 100;
                    if (pick < 3)
                        bytes.push_back(0xFF);
                    else if (pick == 3 && video && end - bytes.size() >= 4)
                        Append(bytes, {0x00, 0x00, 0x01, 0x00});
                    else
                        bytes.push_back(0x55);
                }
            }
            for (auto n = random() % 300; n > 0; --n)
                bytes.push_back(random() % 2 ? 0xFF : std::uint8_t(random() | 1));
        }
        std::vector<StreamEvent> passing, exact;
        GStreamScanner::FindEvents(bytes.data(), bytes.size(), bytes.size(), 0, passing);
        GStreamScanner::FindEvents(bytes.data(), bytes.size(), bytes.size(), 0, exact, FastestNextBeginnings(), false);
        exact = OneFrameEach(exact);
        // Audio events from nowhere before runs: their frames reach into the run at any point.
        std::vector<StreamEvent> mixed, intruders;
        std::int64_t free = 0;  // past the last frame of the event before
        for (const StreamEvent &event : passing)
        {
            passed += event.passed;
            if (event.Frames() > 1 && event.position > free && random() % 2)
            {
                StreamEvent intruder;
                intruder.position = std::max(free, event.position - 1 - std::int64_t(random() % 600));
                std::memcpy(intruder.bytes, kHeaders[random() % 3], 4);
                intruder.SetFrames(1);
                intruder.startsRun = random() % 2;
                intruder.followed = random() % 2;
                mixed.push_back(intruder);
                intruders.push_back(intruder);
            }
            mixed.push_back(event);
            free = LastFrameOf(event) + 1;
        }
        std::vector<StreamEvent> mixedExact;
        std::merge(exact.begin(), exact.end(), intruders.begin(), intruders.end(), std::back_inserter(mixedExact),
                   Before);
        EXPECT_EQ(ReplayOf(bytes, passing), ReplayOf(bytes, exact)) << round;
        EXPECT_EQ(ReplayOf(bytes, mixed), ReplayOf(bytes, mixedExact)) << round;
    }
    EXPECT_GT(passed, 40);
}

// The last frame of a run that no header follows may be damaged: a stream
// that begins inside it still counts in full, however long the run before.
TEST(StreamScanner, AStreamBeginningInsideTheLastFrameOfARunIsCounted)
{
    constexpr std::size_t kLong = 417, kShort = 36;  // 128 kbit/s at 44.1 kHz; 8 kbit/s at 16 kHz
    for (const int longFrames : {4, 5, 12, 60})
        for (const std::size_t into : {std::size_t(4), std::size_t(100), std::size_t(400)})
        {
            Bytes bytes;
            Filler(bytes, 100);
            AudioFrames(bytes, {0xFF, 0xFB, 0x90, 0x64}, kLong, longFrames);
            bytes.resize(bytes.size() - kLong + into);
            AudioFrames(bytes, {0xFF, 0xF3, 0x18, 0x00}, kShort, 30);
            Filler(bytes, 100);
            const auto report = ScanWhole(bytes.data(), bytes.size());
            ASSERT_TRUE(report.has_value());
            EXPECT_NE(report->find("Frames: " + std::to_string(longFrames + 30) + "\n"), std::string::npos)
                << longFrames << " frames, the stream " << into << " bytes into the last:\n" << *report;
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
