#include <gtest/gtest.h>

#include <random>

#include "StreamFiles.h"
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
