// Real MPEG video files made by ffmpeg, their figures read back by ffprobe:
// two tools independent of this code.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>

#include "StreamFiles.h"
#include "inspector/streams/StreamExaminer.h"

namespace
{

// ffmpeg's lavfi test picture, encoded; options go before the output.
std::optional<std::string> Encode(const ScratchFolder &scratch, const std::string &output,
                                  const std::string &source, const std::vector<std::string> &options)
{
    // ffmpeg applies options to the next file named, so "-f lavfi" belongs to the input and the
    // caller's options to the output. "-y" overwrites without asking, since a prompt would stall
    // the run.
    std::vector<std::string> arguments = {"ffmpeg", "-y", "-v", "error", "-f", "lavfi", "-i", source};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(scratch.Path(output));
    // A run that fails becomes nullopt, which the tests report with kNeedsFfmpeg.
    if (!RunProgram(arguments, scratch.Path("ffmpeg.log")))
        return std::nullopt;
    return scratch.Path(output);
}

struct Probed
{
    int width = 0, height = 0, frames = 0;
    long long bitRate = 0;  // bit/s, 0 when not known
};

// What ffprobe counts and reads in the first video stream of path.
std::optional<Probed> Probe(const ScratchFolder &scratch, const std::string &path)
{
    // "-count_frames" has ffprobe read through the stream and fill in nb_read_frames.
    // "noprint_wrappers=1" leaves bare name=value lines, the form that field() below looks for.
    const auto text = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                  "-show_entries", "stream=width,height,nb_read_frames,bit_rate", "-of",
                                  "default=noprint_wrappers=1", path},
                                 scratch.Path("ffprobe.log"));
    if (!text)
        return std::nullopt;
    Probed probed;
    // The name must stand at the start of the text or right after a line break, so "width" cannot
    // match inside a longer name that ends in it. The digits are therefore group 2. A value
    // without digits, such as "bit_rate=N/A", does not match and gives 0.
    auto field = [&text](const char *name) {
        std::smatch match;
        const std::regex line(std::string("(^|\n)") + name + "=([0-9]+)");
        return std::regex_search(*text, match, line) ? std::stoll(match[2]) : 0LL;
    };
    probed.width = int(field("width"));
    probed.height = int(field("height"));
    probed.frames = int(field("nb_read_frames"));
    probed.bitRate = field("bit_rate");
    return probed;
}

// A file that cannot be opened gives empty Bytes, not an error.
Bytes ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// Size and frame count come from ffprobe, while the caller works out the other figures from its
// encoding options. Unlike the MP3 report, the text ends without a line break.
std::string VideoReport(int type, const Probed &p, const char *fps, const std::string &bitRate,
                        const char *length)
{
    return "Type: MPEG " + std::to_string(type) + " stream\nSize: " + std::to_string(p.width) + " x " +
           std::to_string(p.height) + "\nFrame Rate: " + fps + " frames/sec\nBit Rate: " + bitRate +
           "\nFrames: " + std::to_string(p.frames) + "\nLength: " + length;
}

constexpr const char *kNeedsFfmpeg = "ffmpeg and ffprobe (Debian package ffmpeg) must be installed";

// A constant rate is written into the sequence header; ffmpeg's default
// encoding has no fixed rate and marks it as variable.
TEST(FfmpegStream, Mpeg2VideoAtAConstantAndAVariableRate)
{
    ScratchFolder scratch;
    // Equal minimum, maximum and target rates make the rate constant. "-f mpeg2video" writes the
    // bare video stream without a container.
    const auto constant = Encode(scratch, "constant.m2v", "testsrc=size=176x144:rate=25",
                                 {"-frames:v", "60", "-c:v", "mpeg2video", "-b:v", "2M", "-minrate", "2M",
                                  "-maxrate", "2M", "-bufsize", "1M", "-f", "mpeg2video"});
    ASSERT_TRUE(constant) << kNeedsFfmpeg;
    const auto probed = Probe(scratch, *constant);
    ASSERT_TRUE(probed) << kNeedsFfmpeg;
    ASSERT_EQ(probed->frames, 60);
    ASSERT_EQ(probed->bitRate, 2000000);
    // 2000000 / 8 / 1024 = 244.1, shown as 244, and 60 pictures / 25 = 2.4 s, shown as 0:02.
    EXPECT_EQ(ExamineStream(*constant), VideoReport(2, *probed, "25.000", "244 K/sec", "0:02"));

    const auto variable = Encode(scratch, "variable.m2v", "testsrc=size=176x144:rate=25",
                                 {"-frames:v", "60", "-c:v", "mpeg2video", "-q:v", "4", "-f", "mpeg2video"});
    ASSERT_TRUE(variable) << kNeedsFfmpeg;
    // The figures probed from the constant file serve here too: both encodings have the same size
    // and picture count, and VideoReport does not use the probed bit rate.
    EXPECT_EQ(ExamineStream(*variable), VideoReport(2, *probed, "25.000", "variable", "0:02"));
}

TEST(FfmpegStream, Mpeg1VideoCountsItsPictures)
{
    ScratchFolder scratch;
    const auto video = Encode(scratch, "video.m1v", "testsrc=size=320x240:rate=30000/1001",
                              {"-frames:v", "150", "-c:v", "mpeg1video", "-q:v", "5", "-f", "mpeg1video"});
    ASSERT_TRUE(video) << kNeedsFfmpeg;
    const auto probed = Probe(scratch, *video);
    ASSERT_TRUE(probed) << kNeedsFfmpeg;
    ASSERT_EQ(probed->frames, 150);
    // 150 x 1001 / 30000 = 5.005 s, and the rate 30000 / 1001 is shown as 29.970.
    EXPECT_EQ(ExamineStream(*video), VideoReport(1, *probed, "29.970", "variable", "0:05"));
}

// The audio frames of an MP3 ahead of the video are not pictures of it.
TEST(FfmpegStream, Mp3FollowedByVideoCountsOnlyThePictures)
{
    ScratchFolder scratch;
    const auto mp3 = Encode(scratch, "audio.mp3", "sine=frequency=440:duration=4",
                            {"-c:a", "libmp3lame", "-b:a", "128k", "-f", "mp3"});
    const auto video = Encode(scratch, "video.m2v", "testsrc=size=176x144:rate=25",
                              {"-frames:v", "40", "-c:v", "mpeg2video", "-q:v", "4", "-f", "mpeg2video"});
    ASSERT_TRUE(mp3 && video) << kNeedsFfmpeg;
    // Only the video is probed, before the files are joined, so the expected count holds no audio
    // frames.
    const auto probed = Probe(scratch, *video);
    ASSERT_TRUE(probed) << kNeedsFfmpeg;
    ASSERT_EQ(probed->frames, 40);
    // The MP3 has to come first, so that the examination meets a run of audio frames before the
    // sequence header.
    Bytes both = ReadAll(*mp3);
    const Bytes pictures = ReadAll(*video);
    both.insert(both.end(), pictures.begin(), pictures.end());
    // 40 / 25 = 1.6 s, shown as 0:01; counting the four seconds of audio frames as well would
    // raise both the frame count and the length.
    EXPECT_EQ(ExamineStream(scratch.Write("both.mpg", both)), VideoReport(2, *probed, "25.000", "variable", "0:01"));
}

}  // namespace
