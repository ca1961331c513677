// ExamineStream against plain 1 MiB reads of the same file, for files of
// different content: the scan's cost must not depend on what the file holds.
// Inputs: zero bytes (a sparse or padded file), long runs of 0xFF, random
// bytes holding a few MP3 frames, and real streams made by ffmpeg and repeated
// to the size: MPEG-2 video, MP3 music and low-rate MP3 speech, whose frames
// are the densest events a real file has. Prints the ratio for each (target:
// at most 1.2 in real time).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "inspector/streams/StreamExaminer.h"
#include "zul/core/GFile.h"

#include "bench/PairedRounds.h"
#include "tests/core/RunQuietly.h"

namespace
{

constexpr std::int64_t kFileSize = 256 << 20;
constexpr std::int64_t kReadSize = 1 << 20;
// The most ExamineStream may take, in real time, per unit of plain reads.
constexpr double kTarget = 1.2;
// Rounds of each, and runs of each in a round.
constexpr int kRounds = 15;
constexpr int kIterations = 5;

using Bytes = std::vector<std::uint8_t>;
// Fills one 1 MiB piece of the file, given its offset.
using PieceMaker = std::function<void(std::int64_t offset, std::uint8_t *piece)>;

bool WriteFile(const std::string &path, const PieceMaker &make)
{
    GFile file;
    if (!file.Open(path, O_WRITE))
        return false;
    auto piece = std::make_unique<std::uint8_t[]>(kReadSize);
    for (std::int64_t done = 0; done < kFileSize; done += kReadSize)
    {
        make(done, piece.get());
        if (file.Write(piece.get(), kReadSize) != kReadSize)
            return false;
    }
    return file.Close();
}

void FillRandom(std::mt19937_64 &random, std::uint8_t *bytes, std::int64_t size)
{
    for (std::int64_t k = 0; k + 8 <= size; k += 8)
    {
        const std::uint64_t value = random();
        std::memcpy(bytes + k, &value, 8);
    }
}

// Random bytes; a run of ten 128 kbit/s frames sits at a few places.
PieceMaker RandomWithFrames()
{
    auto random = std::make_shared<std::mt19937_64>(500);
    return [random](std::int64_t offset, std::uint8_t *piece) {
        FillRandom(*random, piece, kReadSize);
        if (offset % (100 * kReadSize) == 50 * kReadSize)
            for (int frame = 0; frame < 10; ++frame)
            {
                std::uint8_t *header = piece + 1000 + frame * 417;
                header[0] = 0xFF, header[1] = 0xFB, header[2] = 0x90, header[3] = 0x64;
            }
    };
}

// Runs of 0xFF of 4 KiB between a few random bytes, as in padded images.
PieceMaker RunsOfFF()
{
    auto random = std::make_shared<std::mt19937_64>(7);
    return [random](std::int64_t, std::uint8_t *piece) {
        std::memset(piece, 0xFF, kReadSize);
        for (std::int64_t at = 4096; at < kReadSize; at += 4096 + 64)
            FillRandom(*random, piece + at, std::min<std::int64_t>(64, kReadSize - at));
    };
}

// A clip made by ffmpeg from its arguments (a lavfi source and an encoder),
// repeated to the size of the file.
bool MakeWithFfmpeg(const std::string &folder, const std::vector<std::string> &arguments,
                    PieceMaker &maker)
{
    const std::string clip = folder + "/clip";
    std::vector<std::string> command = {"ffmpeg", "-y", "-f", "lavfi"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.push_back(clip);
    if (!RunQuietly(command))
        return false;
    GFile file;
    if (!file.Open(clip, O_READ))
        return false;
    auto bytes = std::make_shared<Bytes>(std::size_t(file.GetSize()));
    if (bytes->empty() || file.Read(bytes->data(), std::int64_t(bytes->size())) != std::int64_t(bytes->size()))
        return false;
    ::unlink(clip.c_str());
    maker = [bytes](std::int64_t offset, std::uint8_t *piece) {
        for (std::int64_t k = 0; k < kReadSize; ++k)
            piece[k] = (*bytes)[std::size_t((offset + k) % std::int64_t(bytes->size()))];
    };
    return true;
}

// Twenty seconds of MPEG-2 video at a broadcast rate.
const std::vector<std::string> kMpegVideo = {
    "-i", "testsrc2=size=720x576:rate=25:duration=20", "-c:v", "mpeg2video", "-b:v", "8M", "-f", "mpeg2video"};
// A minute of MP3 audio as music is mostly kept: 128 kbit/s, 417 bytes a frame.
const std::vector<std::string> kMp3Music = {
    "-i", "anoisesrc=sample_rate=44100:duration=60:amplitude=0.3", "-ac", "2",
    "-c:a", "libmp3lame", "-b:a", "128k", "-f", "mp3"};
// Ten minutes of speech-quality MP3, 8 kbit/s at 8 kHz: a frame every 72
// bytes, the densest stream of events a real file holds.
const std::vector<std::string> kMp3Speech = {
    "-i", "anoisesrc=sample_rate=8000:duration=600:amplitude=0.3", "-ac", "1",
    "-c:a", "libmp3lame", "-b:a", "8k", "-f", "mp3"};

struct Input
{
    std::string name;
    std::string path;
    bool recognised;  // ExamineStream must report a stream
};

void PlainReads(benchmark::State &state, const Input &input)
{
    auto buffer = std::make_unique<std::uint8_t[]>(kReadSize);
    for (auto _ : state)
    {
        GFile file;
        file.Open(input.path, O_READ);
        std::int64_t total = 0;
        while (std::int64_t got = file.Read(buffer.get(), kReadSize))
            total += got;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void Examine(benchmark::State &state, const Input &input)
{
    for (auto _ : state)
    {
        auto report = ExamineStream(input.path);
        if (report.has_value() != input.recognised)
            state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(report);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

}  // namespace

int main(int argc, char **argv)
{
    char folder[] = "/tmp/tarvel-bench-stream-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    std::vector<Input> inputs;
    std::vector<std::pair<Input, PieceMaker>> wanted = {
        {{"zeros", "", false}, [](std::int64_t, std::uint8_t *piece) { std::memset(piece, 0, kReadSize); }},
        {{"runs_of_ff", "", false}, RunsOfFF()},
        {{"random_with_mp3", "", true}, RandomWithFrames()},
    };
    for (const auto &[name, arguments] : {std::pair{"mpeg2_video", &kMpegVideo}, std::pair{"mp3_128k", &kMp3Music},
                                          std::pair{"mp3_8k_speech", &kMp3Speech}})
    {
        PieceMaker maker;
        if (MakeWithFfmpeg(folder, *arguments, maker))
            wanted.push_back({{name, "", true}, maker});
        else
            std::fprintf(stderr, "ffmpeg with libmp3lame (scripts/packages.txt) makes the %s input; left out\n", name);
    }
    for (auto &[input, maker] : wanted)
    {
        input.path = std::string(folder) + "/" + input.name + ".bin";
        if (!WriteFile(input.path, maker))
            return 1;
        inputs.push_back(input);
    }
    benchmark::Initialize(&argc, argv);
    // Reads and examinations take turns, so that the state of the machine
    // falls on both alike. The target is on the time the user waits; the
    // examination spreads its work over worker threads, and the processor
    // time of all of them shows what that costs.
    PairedRounds rounds;
    for (const Input &input : inputs)
        rounds.Add(
            "ExamineStream/" + input.name, [input](benchmark::State &state) { Examine(state, input); },
            [input](benchmark::State &state) { PlainReads(state, input); }, kTarget, PairedRounds::REAL_TIME);
    rounds.RunAll(kRounds, kIterations);
    benchmark::Shutdown();
    for (const Input &input : inputs)
        ::unlink(input.path.c_str());
    ::rmdir(folder);
    return 0;
}
