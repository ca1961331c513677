#include <gtest/gtest.h>

#include "inspector/streams/GMpegAudioHeader.h"

namespace
{

struct Accepted
{
    std::uint8_t b1, b2;
    int bitRate, sampleRate, frameLength, samples;
};

void PrintTo(const Accepted &c, std::ostream *out)
{
    *out << "FF " << std::hex << int(c.b1) << ' ' << int(c.b2);
}

class MpegAudioHeaderAccepts : public testing::TestWithParam<Accepted>
{
};

TEST_P(MpegAudioHeaderAccepts, ReadsRatesAndFrameLength)
{
    const Accepted &c = GetParam();
    const std::uint8_t bytes[4] = {0xFF, c.b1, c.b2, 0x64};
    auto header = GMpegAudioHeader::Parse(bytes);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->BitRate, c.bitRate);
    EXPECT_EQ(header->SampleRate, c.sampleRate);
    EXPECT_EQ(header->FrameLength, c.frameLength);
    EXPECT_EQ(header->Samples, c.samples);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, MpegAudioHeaderAccepts,
    testing::Values(
        // MPEG-1 layer III, 128 kbit/s, 44.1 kHz: 144000 * 128 / 44100 = 417.
        Accepted{0xFB, 0x90, 128, 44100, 417, 1152},
        Accepted{0xFB, 0x92, 128, 44100, 418, 1152},  // padded
        Accepted{0xFB, 0x94, 128, 48000, 384, 1152},
        Accepted{0xFB, 0x98, 128, 32000, 576, 1152},
        Accepted{0xFB, 0xE0, 320, 44100, 1044, 1152},
        // MPEG-1 layers II and I share the row of index 9 with their own columns.
        Accepted{0xFD, 0x90, 160, 44100, 522, 1152},
        Accepted{0xFF, 0x90, 288, 44100, (12000 * 288 / 44100) * 4, 384},
        Accepted{0xFF, 0x92, 288, 44100, (12000 * 288 / 44100 + 1) * 4, 384},
        // MPEG-2 layer III: 72000 and 576 samples; layer II keeps 144000 and 1152.
        Accepted{0xF3, 0x90, 80, 22050, 72000 * 80 / 22050, 576},
        Accepted{0xF3, 0x94, 80, 24000, 240, 576},
        Accepted{0xF3, 0x98, 80, 16000, 360, 576},
        Accepted{0xF5, 0x90, 80, 22050, 144000 * 80 / 22050, 1152},
        Accepted{0xF7, 0x90, 144, 22050, (12000 * 144 / 22050) * 4, 384},
        // MPEG-2.5 layer III.
        Accepted{0xE3, 0x90, 80, 11025, 72000 * 80 / 11025, 576},
        Accepted{0xE3, 0x94, 80, 12000, 480, 576},
        Accepted{0xE3, 0x98, 80, 8000, 720, 576}));

struct Refused
{
    const char *why;
    std::uint8_t b0, b1, b2, b3;
};

void PrintTo(const Refused &c, std::ostream *out)
{
    *out << c.why;
}

class MpegAudioHeaderRefuses : public testing::TestWithParam<Refused>
{
};

TEST_P(MpegAudioHeaderRefuses, Header)
{
    const Refused &c = GetParam();
    const std::uint8_t bytes[4] = {c.b0, c.b1, c.b2, c.b3};
    EXPECT_FALSE(GMpegAudioHeader::Parse(bytes)) << c.why;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MpegAudioHeaderRefuses,
    testing::Values(Refused{"first byte not 0xFF", 0xFE, 0xFB, 0x90, 0x64},
                    Refused{"sync bits of the second byte missing", 0xFF, 0x1B, 0x90, 0x64},
                    Refused{"one sync bit missing", 0xFF, 0xDB, 0x90, 0x64},
                    Refused{"reserved version", 0xFF, 0xEB, 0x90, 0x64},
                    Refused{"reserved layer", 0xFF, 0xF9, 0x90, 0x64},
                    Refused{"free format", 0xFF, 0xFB, 0x00, 0x64},
                    Refused{"forbidden bit rate", 0xFF, 0xFB, 0xF0, 0x64},
                    Refused{"reserved sample rate", 0xFF, 0xFB, 0x9C, 0x64},
                    Refused{"reserved emphasis", 0xFF, 0xFB, 0x90, 0x66}));

// Every accepted header has a frame the scan can skip without looking past its
// look-ahead: the table values and the three length formulas stay in bounds.
TEST(MpegAudioHeader, EveryAcceptedFrameLengthIsBounded)
{
    int accepted = 0;
    for (int b1 = 0; b1 < 256; ++b1)
        for (int b2 = 0; b2 < 256; ++b2)
        {
            const std::uint8_t bytes[4] = {0xFF, std::uint8_t(b1), std::uint8_t(b2), 0x00};
            if (auto header = GMpegAudioHeader::Parse(bytes))
            {
                ++accepted;
                EXPECT_GE(header->FrameLength, 24);
                EXPECT_LE(header->FrameLength, GMpegAudioHeader::MAX_FRAME_LENGTH);
            }
        }
    // 3 versions x 3 layers x CRC bit x 14 bit rates x 3 sample rates x padding x private bit.
    EXPECT_EQ(accepted, 3 * 3 * 2 * 14 * 3 * 2 * 2);
}

}  // namespace
