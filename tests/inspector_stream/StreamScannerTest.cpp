#include <gtest/gtest.h>

#include <random>

#include "StreamFiles.h"
#include "inspector/streams/GStreamScanner.h"
#include "inspector/streams/StreamExaminer.h"

namespace
{

std::optional<std::string> ScanWhole(const Bytes &bytes)
{
    GStreamScanner scanner;
    scanner.Scan(bytes.data(), bytes.size(), bytes.size());
    return scanner.Report();
}

// A stream of pieces that start and end anywhere: audio runs of several
// kinds, video start codes, noise rich in 0x00 and 0xFF.
Bytes RandomStream(std::mt19937 &random, std::size_t size)
{
    static const std::initializer_list<std::uint8_t> kHeaders[] = {
        {0xFF, 0xFB, 0x90, 0x64}, {0xFF, 0xFB, 0x18, 0x00}, {0xFF, 0xF3, 0x90, 0x00},
        {0xFF, 0xE3, 0x98, 0x00}, {0xFF, 0xFF, 0x90, 0x00}};
    static const std::size_t kLengths[] = {417, 144, 261, 720, 312};
    Bytes bytes;
    while (bytes.size() < size)
    {
        switch (random() % 6)
        {
        case 0:
        {
            const auto kind = random() % 5;
            AudioFrames(bytes, kHeaders[kind], kLengths[kind], int(random() % 40));
            break;
        }
        case 1:
            SequenceHeader(bytes, {std::uint8_t(random()), 0x00, 0xF0, std::uint8_t(random() % 10),
                                   0x02, 0xCE, 0xE0});
            break;
        case 2:
            PictureStartCodes(bytes, int(random() % 300));
            break;
        case 3:
            Append(bytes, {0x00, 0x00, 0x01, 0xB5});
            break;
        default:
            for (auto n = random() % 5000; n > 0; --n)
            {
                const auto pick = random() % 4;
                bytes.push_back(pick == 0 ? 0x00 : pick == 1 ? 0xFF : std::uint8_t(random()));
            }
            break;
        }
    }
    bytes.resize(size);
    return bytes;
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
        const auto whole = ScanWhole(bytes);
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
        GStreamScanner scanner;
        scanner.Scan(heap.get(), bytes.size(), bytes.size());
        (void)scanner.Report();
    }
}

}  // namespace
