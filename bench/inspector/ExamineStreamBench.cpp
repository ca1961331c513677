// ExamineStream over a large file of random bytes holding a few MP3 frames,
// against plain 1 MiB reads of the same file: the scan should cost little more
// than reading. Prints the ratio of the two (target: under 1.5 in real time).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "inspector/streams/StreamExaminer.h"
#include "zul/core/GFile.h"

namespace
{

constexpr std::int64_t kFileSize = 500'000'000;
constexpr std::int64_t kReadSize = 1 << 20;

std::string g_path;

// Random bytes; a run of ten 128 kbit/s frames sits at a few places.
bool MakeFile(const std::string &path)
{
    GFile file;
    if (!file.Open(path, O_WRITE))
        return false;
    std::mt19937_64 random(500);
    auto chunk = std::make_unique<std::uint8_t[]>(kReadSize);
    for (std::int64_t done = 0; done < kFileSize; done += kReadSize)
    {
        for (std::int64_t k = 0; k < kReadSize; k += 8)
        {
            const std::uint64_t value = random();
            std::memcpy(chunk.get() + k, &value, 8);
        }
        if (done % (100 * kReadSize) == 50 * kReadSize)
            for (int frame = 0; frame < 10; ++frame)
            {
                std::uint8_t *header = chunk.get() + 1000 + frame * 417;
                header[0] = 0xFF, header[1] = 0xFB, header[2] = 0x90, header[3] = 0x64;
            }
        const std::int64_t size = std::min(kReadSize, kFileSize - done);
        if (file.Write(chunk.get(), size) != size)
            return false;
    }
    return file.Close();
}

void PlainReads(benchmark::State &state)
{
    auto buffer = std::make_unique<std::uint8_t[]>(kReadSize);
    for (auto _ : state)
    {
        GFile file;
        file.Open(g_path, O_READ);
        std::int64_t total = 0;
        while (std::int64_t got = file.Read(buffer.get(), kReadSize))
            total += got;
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void Examine(benchmark::State &state)
{
    for (auto _ : state)
    {
        auto report = ExamineStream(g_path);
        if (!report)
            state.SkipWithError("the frames were not found");
        benchmark::DoNotOptimize(report);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

// Keeps the times of each benchmark so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median")
                times_[run.run_name.function_name] = {run.GetAdjustedRealTime(),
                                                      run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }

    // Examine over PlainReads, in real time and in processor time; 0 if missing.
    std::pair<double, double> Ratios() const
    {
        auto plain = times_.find("PlainReads"), examine = times_.find("Examine");
        if (plain == times_.end() || examine == times_.end() || plain->second.first <= 0 ||
            plain->second.second <= 0)
            return {0, 0};
        return {examine->second.first / plain->second.first,
                examine->second.second / plain->second.second};
    }

private:
    std::map<std::string, std::pair<double, double>> times_;
};

}  // namespace

BENCHMARK(PlainReads)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(Examine)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    char folder[] = "/tmp/tarvel-bench-stream-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    g_path = std::string(folder) + "/random.bin";
    int status = 1;
    if (MakeFile(g_path))
    {
        benchmark::Initialize(&argc, argv);
        RatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        auto [real, processor] = reporter.Ratios();
        // The target is on the time the user waits. The examination spreads its
        // work over worker threads; the processor time of all of them shows
        // what that costs.
        std::printf("ExamineStream / plain reads: %.2f real time (target under 1.5), "
                    "%.2f processor time of all threads\n",
                    real, processor);
        benchmark::Shutdown();
        status = 0;
    }
    ::unlink(g_path.c_str());
    ::rmdir(folder);
    return status;
}
