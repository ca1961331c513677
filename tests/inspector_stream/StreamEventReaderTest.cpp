#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "StreamFiles.h"
#include "inspector/streams/StreamEventReader.h"
#include "inspector/streams/StreamExaminer.h"

namespace
{

// Small chunks make many groups out of a small file: every chunk moves on by 1000 bytes.
constexpr std::size_t kSmallChunk = GStreamScanner::LOOK_AHEAD + 1000;

// The events of each chunk of chunkSize bytes, one after another, as the
// reader cuts the file.
std::vector<StreamEvent> EventsOfChunks(const Bytes &bytes, std::size_t chunkSize)
{
    std::vector<StreamEvent> events;
    const std::size_t step = chunkSize - GStreamScanner::LOOK_AHEAD;
    for (std::size_t start = 0;; start += step)
    {
        const std::size_t size = std::min(chunkSize, bytes.size() - start);
        const bool last = size < chunkSize;
        GStreamScanner::FindEvents(bytes.data() + start, size, last ? size : step, std::int64_t(start), events);
        if (last)
            return events;
    }
}

// Everything the reader hands out, in the order it does; the largest batch in `largest`.
std::vector<StreamEvent> EventsRead(StreamEventReader &reader, std::size_t *largest = nullptr)
{
    std::vector<StreamEvent> all;
    while (const auto *events = reader.Next())
    {
        all.insert(all.end(), events->begin(), events->end());
        if (largest)
            *largest = std::max(*largest, events->size());
    }
    return all;
}

TEST(StreamEventReader, AnyNumberOfWorkersGivesTheEventsOfTheWholeFileInOrder)
{
    ScratchFolder scratch;
    std::mt19937 random(4242);
    // Sizes around group ends, so the last chunk lands in different workers.
    const std::size_t groupBytes = std::size_t(StreamEventReader::MIN_GROUP) * 1000;
    for (std::size_t size : {std::size_t(0), std::size_t(500), kSmallChunk, groupBytes + 1,
                             13 * groupBytes + 700})
    {
        const Bytes bytes = RandomStream(random, size);
        const std::string path = scratch.Write("random.bin", bytes);
        const auto expected = EventsOfChunks(bytes, kSmallChunk);
        for (std::size_t workers : {0, 1, 2, 3, 7})
        {
            StreamEventReader reader(path, 0, kSmallChunk, workers);
            EXPECT_EQ(EventsRead(reader), expected) << size << " bytes, " << workers << " workers";
        }
    }
}

TEST(StreamEventReader, StartsAtTheGivenPosition)
{
    ScratchFolder scratch;
    Bytes bytes;
    PictureStartCodes(bytes, 5000);
    StreamEventReader reader(scratch.Write("pictures.bin", bytes), 4 * 1000 + 2, kSmallChunk);
    const auto events = EventsRead(reader);
    ASSERT_EQ(events.size(), 5000u - 1000 - 1);
    EXPECT_EQ(events.front().position, 4 * 1001);
    EXPECT_EQ(events.back().position, 4 * 4999);
}

TEST(StreamEventReader, AFileDenseWithEventsComesInBoundedBatches)
{
    ScratchFolder scratch;
    Bytes bytes;
    PictureStartCodes(bytes, 600'000);  // a picture every four bytes
    // Each chunk holds more than a batch; a group would hold the whole file.
    StreamEventReader reader(scratch.Write("pictures.bin", bytes), 0, STREAM_CHUNK_SIZE, 2);
    std::size_t largest = 0;
    EXPECT_EQ(EventsRead(reader, &largest).size(), 600'000u);
    EXPECT_LE(largest, StreamEventReader::MAX_BATCH + STREAM_CHUNK_SIZE / 4);
}

TEST(StreamEventReader, LettingGoEarlyStopsWorkersThatWait)
{
    ScratchFolder scratch;
    std::mt19937 random(7);
    const std::string path = scratch.Write("random.bin", RandomStream(random, 300'000));
    for (int round = 0; round < 20; ++round)
    {
        StreamEventReader reader(path, 0, kSmallChunk, 3);
        for (int k = 0; k < round % 4; ++k)
            reader.Next();
    }  // each reader must stop its workers and return here
}

TEST(StreamEventReader, AMissingFileHasNoEvents)
{
    ScratchFolder scratch;
    for (std::size_t workers : {0, 2})
    {
        StreamEventReader reader(scratch.Path("missing.mp3"), 0, kSmallChunk, workers);
        EXPECT_TRUE(EventsRead(reader).empty());
        EXPECT_EQ(reader.Next(), nullptr);
    }
}

}  // namespace
