#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

#include "StreamFiles.h"
#include "inspector/streams/StreamEventReader.h"
#include "inspector/streams/StreamExaminer.h"

namespace
{

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, no CRC: 417-byte frames (the worked example).
constexpr std::initializer_list<std::uint8_t> kLayer3At128 = {0xFF, 0xFB, 0x90, 0x64};
constexpr std::size_t kLayer3At128Length = 417;
// Sequence header fields of the worked video example: 352 x 240, code 3, 2875 x 400 bit/s.
constexpr std::initializer_list<std::uint8_t> kSequence352x240 = {0x16, 0x00, 0xF0, 0x13,
                                                                   0x02, 0xCE, 0xE0};

class ExamineStreamTest : public testing::Test
{
protected:
    std::optional<std::string> Examine(const Bytes &bytes)
    {
        return ExamineStream(scratch_.Write("stream.bin", bytes));
    }

    ScratchFolder scratch_;
};

std::string Mp3Report(int kbits, int khz, long long frames, const char *length)
{
    return "Type: MP3 stream\nBit Rate: " + std::to_string(kbits) + " kbit/sec\nSample Rate: " +
           std::to_string(khz) + " KHz\nFrames: " + std::to_string(frames) + "\nLength: " +
           length + "\n";
}

TEST_F(ExamineStreamTest, WorkedAudioExampleReportsTheStream)
{
    Bytes bytes;
    Filler(bytes, 100);
    AudioFrames(bytes, kLayer3At128, kLayer3At128Length, 200);
    // 200 x 1152 / 44100 = 5.22 s
    EXPECT_EQ(Examine(bytes), Mp3Report(128, 44, 200, "0:05"));
}

TEST_F(ExamineStreamTest, FourHeadersInARowAreAStreamThreeAreNot)
{
    Bytes three;
    AudioFrames(three, kLayer3At128, kLayer3At128Length, 3);
    EXPECT_EQ(Examine(three), std::nullopt);

    Bytes four;
    AudioFrames(four, kLayer3At128, kLayer3At128Length, 4);
    EXPECT_EQ(Examine(four), Mp3Report(128, 44, 4, "0:00"));
}

TEST_F(ExamineStreamTest, HeadersNotAtTheirFrameLengthsAreNoStream)
{
    Bytes bytes;
    for (int k = 0; k < 50; ++k)
        AudioFrames(bytes, kLayer3At128, kLayer3At128Length + 1, 1);
    EXPECT_EQ(Examine(bytes), std::nullopt);
}

// A CRC after the header lies inside the frame: the length is the same.
TEST_F(ExamineStreamTest, FramesWithCrcCountLikeOthers)
{
    Bytes bytes;
    AudioFrames(bytes, {0xFF, 0xFA, 0x90, 0x64}, kLayer3At128Length, 100);
    EXPECT_EQ(Examine(bytes), Mp3Report(128, 44, 100, "0:02"));
    for (int k = 0; k < 10; ++k)
    {
        AudioFrames(bytes, kLayer3At128, kLayer3At128Length, 1);
        AudioFrames(bytes, {0xFF, 0xFA, 0x90, 0x64}, kLayer3At128Length, 1);
    }
    EXPECT_EQ(Examine(bytes), Mp3Report(128, 44, 120, "0:03"));
}

TEST_F(ExamineStreamTest, VariableBitRateReportsTheLowest)
{
    Bytes bytes;
    for (int k = 0; k < 20; ++k)
    {
        AudioFrames(bytes, kLayer3At128, kLayer3At128Length, 3);
        AudioFrames(bytes, {0xFF, 0xFB, 0x50, 0x64}, 144000 * 64 / 44100, 1);  // 64 kbit/s
        AudioFrames(bytes, {0xFF, 0xFB, 0xB2, 0x64}, 144000 * 192 / 44100 + 1, 1);  // padded
    }
    EXPECT_EQ(Examine(bytes), Mp3Report(64, 44, 100, "0:02"));
}

struct LowRate
{
    const char *name;
    std::uint8_t b1, b2;
    std::size_t frameLength;
    int khz;
    const char *length;  // of 1010 frames
};

void PrintTo(const LowRate &c, std::ostream *out)
{
    *out << c.name;
}

class ExamineLowRateStream : public ExamineStreamTest, public testing::WithParamInterface<LowRate>
{
};

// Layer III of MPEG-2 and MPEG-2.5 has 576-sample frames half as long as MPEG-1's;
// every one of them is counted. Layer II keeps the MPEG-1 frame.
TEST_P(ExamineLowRateStream, CountsEveryFrame)
{
    const LowRate &c = GetParam();
    Bytes bytes;
    AudioFrames(bytes, {0xFF, c.b1, c.b2, 0x64}, c.frameLength, 1010);
    EXPECT_EQ(Examine(bytes), Mp3Report(80, c.khz, 1010, c.length)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Versions, ExamineLowRateStream,
    testing::Values(
        LowRate{"MPEG-2 layer III 22.05 kHz", 0xF3, 0x90, 72000 * 80 / 22050, 22, "0:26"},
        LowRate{"MPEG-2 layer III 24 kHz", 0xF3, 0x94, 72000 * 80 / 24000, 24, "0:24"},
        LowRate{"MPEG-2 layer III 16 kHz", 0xF3, 0x98, 72000 * 80 / 16000, 16, "0:36"},
        LowRate{"MPEG-2.5 layer III 11.025 kHz", 0xE3, 0x90, 72000 * 80 / 11025, 11, "0:52"},
        LowRate{"MPEG-2.5 layer III 12 kHz", 0xE3, 0x94, 72000 * 80 / 12000, 12, "0:48"},
        LowRate{"MPEG-2.5 layer III 8 kHz", 0xE3, 0x98, 72000 * 80 / 8000, 8, "1:12"},
        LowRate{"MPEG-2 layer II 22.05 kHz", 0xF5, 0x90, 144000 * 80 / 22050, 22, "0:52"}));

// Frames that last a whole number of seconds together: a sum of their
// rounded lengths would come out a hair short and lose the last second.
TEST_F(ExamineStreamTest, LengthOfWholeSecondsIsExact)
{
    struct Case
    {
        std::initializer_list<std::uint8_t> header;
        std::size_t frameLength;
        int frames, kbits, khz;
        const char *length;
    };
    const Case cases[] = {
        {kLayer3At128, kLayer3At128Length, 1225, 128, 44, "0:32"},        // 1225 x 1152 / 44100
        {{0xFF, 0xE3, 0x98, 0x64}, 72000 * 80 / 8000, 250, 80, 8, "0:18"},  // 250 x 576 / 8000
    };
    for (const Case &c : cases)
    {
        Bytes bytes;
        AudioFrames(bytes, c.header, c.frameLength, c.frames);
        EXPECT_EQ(Examine(bytes), Mp3Report(c.kbits, c.khz, c.frames, c.length));
    }
}

TEST_F(ExamineStreamTest, StrayHeadersBeforeTheAudioStayOutOfTheFigures)
{
    Bytes bytes;
    // A short run of 32 kbit/s, 32 kHz frames (144 bytes), broken off...
    AudioFrames(bytes, {0xFF, 0xFB, 0x18, 0x00}, 144, 3);
    Filler(bytes, 1000);
    // ...and a lone header whose frame would swallow the start of the audio.
    Append(bytes, {0xFF, 0xFB, 0x18, 0x00});
    Filler(bytes, 50);
    AudioFrames(bytes, kLayer3At128, kLayer3At128Length, 10);
    EXPECT_EQ(Examine(bytes), Mp3Report(128, 44, 10, "0:00"));
}

// An ID3v2 tag with `payload` inside, as a picture frame would hold it.
Bytes Id3v2Tag(const Bytes &payload, std::uint8_t flags = 0)
{
    const std::size_t size = payload.size();
    Bytes tag = {'I', 'D', '3', 4, 0, flags,
                 std::uint8_t(size >> 21 & 0x7F), std::uint8_t(size >> 14 & 0x7F),
                 std::uint8_t(size >> 7 & 0x7F), std::uint8_t(size & 0x7F)};
    tag.insert(tag.end(), payload.begin(), payload.end());
    return tag;
}

TEST_F(ExamineStreamTest, SkipsAnId3v2TagAtTheStart)
{
    // A picture holding a whole run of 32 kbit/s frames would otherwise count.
    Bytes picture;
    AudioFrames(picture, {0xFF, 0xFB, 0x18, 0x00}, 144, 8);
    Bytes bytes = Id3v2Tag(picture);
    AudioFrames(bytes, kLayer3At128, kLayer3At128Length, 10);
    EXPECT_EQ(Examine(bytes), Mp3Report(128, 44, 10, "0:00"));

    // Version 4 tags may end with a ten-byte footer, counted by a flag.
    Bytes withFooter = Id3v2Tag(picture, 0x10);
    Append(withFooter, {'3', 'D', 'I', 4, 0, 0x10, 0, 0, 0, 0});
    AudioFrames(withFooter, kLayer3At128, kLayer3At128Length, 10);
    EXPECT_EQ(Examine(withFooter), Mp3Report(128, 44, 10, "0:00"));
}

TEST_F(ExamineStreamTest, ATagWithABrokenSizeIsScannedAsData)
{
    Bytes picture;
    AudioFrames(picture, {0xFF, 0xFB, 0x18, 0x00}, 144, 8);
    Bytes bytes = Id3v2Tag(picture);
    bytes[9] |= 0x80;  // sizes are seven bits a byte
    EXPECT_EQ(Examine(bytes), Mp3Report(32, 32, 8, "0:00"));
}

TEST_F(ExamineStreamTest, ATagReachingPastTheEndLeavesNothing)
{
    Bytes bytes = Id3v2Tag(Bytes(100, 0x55));
    bytes[6] = 0x7F;  // some 256 MB
    AudioFrames(bytes, kLayer3At128, kLayer3At128Length, 10);
    EXPECT_EQ(Examine(bytes), std::nullopt);
}

std::string VideoReport(int type, const char *fps, int frames, const char *length)
{
    return "Type: MPEG " + std::to_string(type) + " stream\nSize: 352 x 240\nFrame Rate: " + fps +
           " frames/sec\nBit Rate: 140 K/sec\nFrames: " + std::to_string(frames) +
           "\nLength: " + length;
}

// Picture start codes between audio frames (in a cover picture, say) are no
// audio frames, and audio frames before a video stream are no pictures.
TEST_F(ExamineStreamTest, AudioFramesAndPicturesAreCountedApart)
{
    Bytes audio;
    AudioFrames(audio, kLayer3At128, kLayer3At128Length, 40);
    PictureStartCodes(audio, 7);
    AudioFrames(audio, kLayer3At128, kLayer3At128Length, 40);
    EXPECT_EQ(Examine(audio), Mp3Report(128, 44, 80, "0:02"));

    Bytes video;
    AudioFrames(video, kLayer3At128, kLayer3At128Length, 40);
    Append(video, {0x00, 0x00, 0x01, 0xB5});
    SequenceHeader(video, kSequence352x240);
    PictureStartCodes(video, 50);
    EXPECT_EQ(Examine(video), VideoReport(2, "25.000", 50, "0:02"));
}

// All ones in the bit-rate field is the marker of a variable rate.
TEST_F(ExamineStreamTest, VariableVideoBitRateIsShownAsSuch)
{
    Bytes bytes;
    SequenceHeader(bytes, {0x16, 0x00, 0xF0, 0x13, 0xFF, 0xFF, 0xE0});
    PictureStartCodes(bytes, 50);
    EXPECT_EQ(Examine(bytes), "Type: MPEG 1 stream\nSize: 352 x 240\nFrame Rate: 25.000 frames/sec\n"
                              "Bit Rate: variable\nFrames: 50\nLength: 0:02");
}

TEST_F(ExamineStreamTest, WorkedVideoExampleIsMpeg1)
{
    Bytes bytes;
    SequenceHeader(bytes, kSequence352x240);
    Filler(bytes, 30);
    for (int k = 0; k < 130; ++k)
    {
        PictureStartCodes(bytes, 1);
        Filler(bytes, 200);
    }
    EXPECT_EQ(Examine(bytes), VideoReport(1, "25.000", 130, "0:05"));
}

TEST_F(ExamineStreamTest, AnExtensionStartCodeMakesItMpeg2)
{
    Bytes bytes;
    SequenceHeader(bytes, kSequence352x240);
    Append(bytes, {0x00, 0x00, 0x01, 0xB5, 0x14});
    PictureStartCodes(bytes, 30);
    EXPECT_EQ(Examine(bytes), VideoReport(2, "25.000", 30, "0:01"));
}

TEST_F(ExamineStreamTest, TheLastSequenceHeaderHoldsTheFigures)
{
    Bytes bytes;
    SequenceHeader(bytes, {0x0B, 0x00, 0x90, 0x12, 0x00, 0x10, 0x00});
    PictureStartCodes(bytes, 10);
    SequenceHeader(bytes, {0x16, 0x00, 0xF0, 0x11, 0x02, 0xCE, 0xE0});  // code 1
    PictureStartCodes(bytes, 230);
    EXPECT_EQ(Examine(bytes), VideoReport(1, "23.976", 240, "0:10"));
}

TEST_F(ExamineStreamTest, FrameRateCodesOutsideOneToEightAreNotRecognised)
{
    for (std::uint8_t code : {0x10, 0x19, 0x1F})
    {
        Bytes bytes;
        SequenceHeader(bytes, {0x16, 0x00, 0xF0, code, 0x02, 0xCE, 0xE0});
        PictureStartCodes(bytes, 30);
        EXPECT_EQ(Examine(bytes), std::nullopt) << int(code);
    }
}

TEST_F(ExamineStreamTest, LengthShowsMinutesPastAnHour)
{
    Bytes bytes;
    SequenceHeader(bytes, kSequence352x240);
    PictureStartCodes(bytes, 75 * 60 * 25);
    EXPECT_EQ(Examine(bytes), VideoReport(1, "25.000", 75 * 60 * 25, "75:00"));
}

TEST_F(ExamineStreamTest, AnExtensionStartCodeAfterMp3TurnsItIntoVideo)
{
    Bytes bytes;
    AudioFrames(bytes, kLayer3At128, kLayer3At128Length, 10);
    Append(bytes, {0x00, 0x00, 0x01, 0xB5});
    EXPECT_EQ(Examine(bytes), std::nullopt);  // no frame rate without a sequence header

    SequenceHeader(bytes, kSequence352x240);
    PictureStartCodes(bytes, 15);
    // The report counts pictures alone; audio headers after it are not looked at.
    AudioFrames(bytes, kLayer3At128, kLayer3At128Length, 10);
    EXPECT_EQ(Examine(bytes), VideoReport(2, "25.000", 15, "0:00"));
}

TEST_F(ExamineStreamTest, ASequenceHeaderCutOffByTheEndIsIgnored)
{
    Bytes bytes;
    PictureStartCodes(bytes, 30);
    SequenceHeader(bytes, {0x16, 0x00, 0xF0, 0x13, 0x02, 0xCE});  // one byte short
    EXPECT_EQ(Examine(bytes), std::nullopt);
}

// Filler up to `before` bytes ahead of the end of chunk `chunk`. Chunks are
// STREAM_CHUNK_SIZE bytes long and overlap by the look-ahead; in a file this
// small the last chunk of the first group is the last one that the first
// worker reads before another takes over.
Bytes FillerUpTo(std::int64_t chunk, std::size_t before)
{
    const auto step = std::int64_t(STREAM_CHUNK_SIZE - GStreamScanner::LOOK_AHEAD);
    Bytes bytes;
    Filler(bytes, std::size_t(chunk * step) + STREAM_CHUNK_SIZE - before);
    return bytes;
}

constexpr std::int64_t kChunkEnds[] = {0, StreamEventReader::MIN_GROUP - 1};

TEST_F(ExamineStreamTest, FindsAVideoHeaderAcrossTheChunkEnd)
{
    for (std::int64_t chunk : kChunkEnds)
        for (std::size_t before : {1u, 3u, 5u, 10u})
        {
            Bytes bytes = FillerUpTo(chunk, before);
            SequenceHeader(bytes, kSequence352x240);
            PictureStartCodes(bytes, 50);
            EXPECT_EQ(Examine(bytes), VideoReport(1, "25.000", 50, "0:02")) << chunk << " " << before;
        }
}

TEST_F(ExamineStreamTest, FindsAudioFramesAcrossTheChunkEnd)
{
    // The run starts right before the end, and a later header lies across it.
    for (std::int64_t chunk : kChunkEnds)
        for (std::size_t before : {std::size_t(2), std::size_t(100), 2 * kLayer3At128Length + 1})
        {
            Bytes bytes = FillerUpTo(chunk, before);
            AudioFrames(bytes, kLayer3At128, kLayer3At128Length, 6);
            EXPECT_EQ(Examine(bytes), Mp3Report(128, 44, 6, "0:00")) << chunk << " " << before;
        }
}

TEST_F(ExamineStreamTest, CountsEveryPictureOfAFileDenseWithThem)
{
    Bytes bytes;
    SequenceHeader(bytes, kSequence352x240);
    PictureStartCodes(bytes, 600'000);  // three chunks, each with more than a batch of events
    EXPECT_EQ(Examine(bytes), VideoReport(1, "25.000", 600'000, "400:00"));
}

TEST_F(ExamineStreamTest, FindsAPictureInTheLastBytesOfAChunkSizedFile)
{
    Bytes bytes;
    SequenceHeader(bytes, kSequence352x240);
    Filler(bytes, STREAM_CHUNK_SIZE - bytes.size() - 4 * 26);
    PictureStartCodes(bytes, 26);
    ASSERT_EQ(bytes.size(), STREAM_CHUNK_SIZE);
    EXPECT_EQ(Examine(bytes), VideoReport(1, "25.000", 26, "0:01"));
}

TEST_F(ExamineStreamTest, ReportsNothingForOtherFiles)
{
    EXPECT_EQ(Examine({}), std::nullopt);
    EXPECT_EQ(ExamineStream(scratch_.Path("missing.mp3")), std::nullopt);
    EXPECT_EQ(ExamineStream(scratch_.Path("")), std::nullopt);  // a folder

    std::mt19937 random(9);
    Bytes noise(3 * STREAM_CHUNK_SIZE);
    for (auto &byte : noise)
        byte = std::uint8_t(random());
    EXPECT_EQ(Examine(noise), std::nullopt);
}

TEST_F(ExamineStreamTest, LeavesPipesAndDevicesAlone)
{
    // Reading either would never end.
    const std::string pipe = scratch_.Path("pipe.mp3");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(ExamineStream(pipe), std::nullopt);
    EXPECT_EQ(ExamineStream("/dev/zero"), std::nullopt);
}

TEST(StreamExaminers, ExamineStreamIsTheOnlyExaminer)
{
    ASSERT_EQ(StreamExaminers.size(), 1u);
    EXPECT_EQ(StreamExaminers[0], &ExamineStream);
}

}  // namespace
