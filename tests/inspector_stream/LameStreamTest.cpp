// Real MP3 files made by Debian's lame, an encoder independent of this code.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <regex>

#include "StreamFiles.h"
#include "inspector/streams/GMpegAudioHeader.h"
#include "inspector/streams/StreamExaminer.h"

namespace
{

// A 16-bit stereo WAV: a tone for `toneSeconds`, then silence up to `seconds`.
Bytes ToneWav(int sampleRate, double seconds, double toneSeconds)
{
    const auto frames = std::uint32_t(sampleRate * seconds);
    const std::uint32_t dataSize = frames * 4;
    Bytes wav;
    auto put = [&wav](std::uint32_t value, int bytes) {
        for (int k = 0; k < bytes; ++k)
            wav.push_back(std::uint8_t(value >> (8 * k)));
    };
    Append(wav, {'R', 'I', 'F', 'F'});
    put(36 + dataSize, 4);
    Append(wav, {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4), put(1, 2), put(2, 2), put(std::uint32_t(sampleRate), 4);
    put(std::uint32_t(sampleRate) * 4, 4), put(4, 2), put(16, 2);
    Append(wav, {'d', 'a', 't', 'a'});
    put(dataSize, 4);
    for (std::uint32_t n = 0; n < frames; ++n)
    {
        const double t = double(n) / sampleRate;
        const auto left = std::int16_t(t < toneSeconds ? 9000 * std::sin(2 * M_PI * 440 * t) : 0);
        const auto right = std::int16_t(t < toneSeconds ? 7000 * std::sin(2 * M_PI * 660 * t) : 0);
        put(std::uint16_t(left), 2), put(std::uint16_t(right), 2);
    }
    return wav;
}

// A cover picture as lame embeds it: a JPEG signature, then bytes full of 0xFF
// and a run of MPEG audio frames of lower rates than the music's.
Bytes CoverPicture()
{
    Bytes picture = {0xFF, 0xD8, 0xFF, 0xE0};
    std::mt19937 random(3);
    for (int n = 0; n < 40000; ++n)
        picture.push_back(random() % 4 == 0 ? 0xFF : std::uint8_t(random()));
    AudioFrames(picture, {0xFF, 0xFB, 0x18, 0x00}, 144, 12);  // 32 kbit/s, 32 kHz
    for (int n = 0; n < 20000; ++n)
        picture.push_back(random() % 4 == 0 ? 0xFF : std::uint8_t(random()));
    Append(picture, {0xFF, 0xD9});
    return picture;
}

// The figures of one encoding as lame reports them.
struct LameFigures
{
    int frames = 0;            // audio frames, without lame's leading tag frame
    int lowestBitRate = 0;     // kbit/s
    double sampleRate = 0;     // kHz
    int samplesPerFrame = 0;
};

LameFigures ReadLameLog(const std::string &log)
{
    LameFigures figures;
    std::smatch match;
    // "Encoding as 22.05 kHz j-stereo MPEG-2 Layer III (11x)  64 kbps qval=3", or
    // "... MPEG-1 Layer III VBR(q=4)" for a variable rate.
    const std::regex encoding(R"(Encoding as ([0-9.]+) kHz .*(MPEG-[0-9.]+) Layer III(.*))");
    if (std::regex_search(log, match, encoding))
    {
        figures.sampleRate = std::stod(match[1]);
        figures.samplesPerFrame = match[2] == "MPEG-1" ? 1152 : 576;
        const std::string rest = match[3];
        const std::regex constant(R"(([0-9]+) kbps)");
        if (std::regex_search(rest, match, constant))
            figures.lowestBitRate = std::stoi(match[1]);
    }
    // The progress line "  269/269   (100%)|" counts the frames.
    const std::regex done(R"(([0-9]+)/([0-9]+) +\(100%\))");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), done); it != std::sregex_iterator();
         ++it)
        figures.frames = std::stoi((*it)[2]);
    // A variable rate encoding ends with a histogram, " 32 [266] ****", one line a rate.
    std::map<int, int> histogram;
    const std::regex bar(R"(\b([0-9]+) \[ *([0-9]+)\])");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), bar); it != std::sregex_iterator();
         ++it)
        histogram[std::stoi((*it)[1])] = std::stoi((*it)[2]);
    for (auto [rate, count] : histogram)
        if (count > 0)
        {
            figures.lowestBitRate = rate;
            break;
        }
    return figures;
}

struct Reported
{
    int bitRate = 0, sampleRate = 0, frames = 0, minutes = 0, seconds = 0;
};

std::optional<Reported> ReadReport(const std::string &text)
{
    Reported r;
    char end = 0;
    if (std::sscanf(text.c_str(),
                    "Type: MP3 stream\nBit Rate: %d kbit/sec\nSample Rate: %d KHz\nFrames: "
                    "%d\nLength: %d:%d%c",
                    &r.bitRate, &r.sampleRate, &r.frames, &r.minutes, &r.seconds, &end) != 6 ||
        end != '\n')
        return std::nullopt;
    return r;
}

struct Encoding
{
    const char *name;
    int sampleRate;
    std::vector<std::string> options;
    bool withPicture;
};

void PrintTo(const Encoding &c, std::ostream *out)
{
    *out << c.name;
}

class LameStream : public testing::TestWithParam<Encoding>
{
};

TEST_P(LameStream, ReportsWhatTheEncoderWrote)
{
    const Encoding &c = GetParam();
    ScratchFolder scratch;
    const double seconds = 9.5;
    const std::string wav = scratch.Write("in.wav", ToneWav(c.sampleRate, seconds, 6));
    const std::string mp3 = scratch.Path("out.mp3");
    std::vector<std::string> arguments = c.options;
    if (c.withPicture)
    {
        arguments.push_back("--ti");
        arguments.push_back(scratch.Write("cover.jpg", CoverPicture()));
    }
    arguments.insert(arguments.begin(), "lame");
    arguments.push_back(wav);
    arguments.push_back(mp3);
    const auto log = RunProgram(arguments, scratch.Path("lame.log"));
    ASSERT_TRUE(log) << "lame (Debian package lame) must be installed and work";
    const LameFigures lame = ReadLameLog(*log);
    ASSERT_GT(lame.frames, 0) << *log;
    ASSERT_GT(lame.samplesPerFrame, 0) << *log;

    const auto text = ExamineStream(mp3);
    ASSERT_TRUE(text);
    const auto reported = ReadReport(*text);
    ASSERT_TRUE(reported) << *text;
    EXPECT_EQ(reported->bitRate, lame.lowestBitRate) << *text;
    EXPECT_EQ(reported->sampleRate, int(lame.sampleRate)) << *text;
    // Ahead of the audio lame writes one frame holding its own tag ("Info" or
    // "Xing"), a valid frame that counts like any other.
    EXPECT_EQ(reported->frames, lame.frames + 1) << *text;
    const double encoded = double(lame.frames) * lame.samplesPerFrame / (lame.sampleRate * 1000);
    const double shown = reported->minutes * 60 + reported->seconds;
    EXPECT_NEAR(shown, encoded, 1.0) << *text;
    EXPECT_NEAR(shown, seconds, 1.0) << *text;
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, LameStream,
    testing::Values(Encoding{"Cbr44k", 44100, {"-b", "128"}, false},
                    Encoding{"Vbr44k", 44100, {"-V", "4"}, false},
                    Encoding{"Cbr22k", 22050, {"-b", "64"}, false},
                    // Every frame carries a CRC after its header.
                    Encoding{"Cbr44kWithCrc", 44100, {"-b", "128", "-p"}, false},
                    Encoding{"Vbr22kWithCrc", 22050, {"-V", "6", "-p"}, false},
                    Encoding{"Vbr22k", 22050, {"-V", "6"}, false},
                    Encoding{"Cbr44kWithCoverPicture", 44100, {"-b", "128"}, true}),
    [](const testing::TestParamInfo<Encoding> &info) { return std::string(info.param.name); });

}  // namespace

namespace
{

// Where the frames of an MP3 that begins with a frame start: each header
// where the frame before it ends.
std::vector<std::size_t> FramePositions(const Bytes &mp3)
{
    std::vector<std::size_t> positions;
    for (std::size_t at = 0; at + 4 <= mp3.size();)
    {
        const auto header = GMpegAudioHeader::Parse(mp3.data() + at);
        if (!header)
            break;
        positions.push_back(at);
        at += std::size_t(header->FrameLength);
    }
    return positions;
}

Bytes ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// A damaged header in an established stream loses that frame at most: the
// real frames after it count at once, also the last few of the file, and a
// header damaged into a longer frame does not swallow the frames after it.
TEST(LameStreamDamage, FramesAfterADamagedHeaderStillCount)
{
    ScratchFolder scratch;
    const std::string wav = scratch.Write("in.wav", ToneWav(44100, 6, 6));
    const std::string mp3 = scratch.Path("out.mp3");
    ASSERT_TRUE(RunProgram({"lame", "-b", "128", wav, mp3}, scratch.Path("lame.log")))
        << "lame (Debian package lame) must be installed and work";
    const Bytes good = ReadAll(mp3);
    const std::vector<std::size_t> frames = FramePositions(good);
    ASSERT_GT(frames.size(), 200u);
    ASSERT_EQ(ReadReport(ExamineStream(mp3).value_or(""))->frames, int(frames.size()));

    struct Damage
    {
        const char *name;
        std::size_t frame;
        std::function<void(std::uint8_t *header)> apply;
        int framesLost;
    };
    const Damage damages[] = {
        {"zeroed in the middle", 100, [](std::uint8_t *h) { std::fill_n(h, 4, 0); }, 1},
        {"zeroed third from the end", frames.size() - 3, [](std::uint8_t *h) { std::fill_n(h, 4, 0); }, 1},
        {"zeroed second from the end", frames.size() - 2, [](std::uint8_t *h) { std::fill_n(h, 4, 0); }, 1},
        // Still a header, of a 320 kbit/s frame 2.5 times as long: it counts as such.
        {"bit rate raised", 100, [](std::uint8_t *h) { h[2] = std::uint8_t((h[2] & 0x0F) | 0xE0); }, 0},
    };
    for (const Damage &damage : damages)
    {
        SCOPED_TRACE(damage.name);
        Bytes bytes = good;
        damage.apply(bytes.data() + frames[damage.frame]);
        const auto text = ExamineStream(scratch.Write("damaged.mp3", bytes));
        ASSERT_TRUE(text);
        const auto reported = ReadReport(*text);
        ASSERT_TRUE(reported) << *text;
        EXPECT_EQ(reported->frames, int(frames.size()) - damage.framesLost) << *text;
        EXPECT_EQ(reported->bitRate, 128) << *text;
    }
}

}  // namespace
