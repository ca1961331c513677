// Reading a file byte by byte through GFile's stream operator against the C
// library's getc over the same file, in the same run. Image decoders read
// this way, so the buffered path must cost about what stdio costs.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/core/RatioReporter.h"
#include "zul/core/GFile.h"

namespace
{

// 8388608 bytes, a whole number of the 64 KiB blocks written below (128 of them), so the file can
// come out at exactly this size. Keep it a multiple, since BM_GFileStream reads this many bytes
// without looking for the end.
constexpr long kFileSize = 8 << 20;

class ScratchFile
{
public:
    ScratchFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvel-bench-XXXXXX").string();
        int fd = ::mkstemp(pattern.data());
        // path_ stays empty here, which is how main learns that there is no file.
        if (fd < 0)
            return;
        std::string block(1 << 16, '\x5a');
        for (long written = 0; written < kFileSize; written += long(block.size()))
        {
            if (::write(fd, block.data(), block.size()) != ssize_t(block.size()))
                break;
        }
        ::close(fd);
        path_ = pattern;
    }
    ~ScratchFile()
    {
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

const ScratchFile &TheFile()
{
    // Made on the first call, which main makes before it registers a benchmark, and deleted at
    // program exit.
    static ScratchFile file;
    return file;
}

void BM_Getc(benchmark::State &state)
{
    for (auto _ : state)
    {
        std::FILE *file = std::fopen(TheFile().Path().c_str(), "rb");
        if (!file)
        {
            state.SkipWithError("cannot open the file");
            break;
        }
        // At most 8388608 * 255 = 2139095040, so the sum fits in 32 bits.
        unsigned sum = 0;
        // c is an int so that EOF stays distinct from a 0xFF byte.
        for (int c; (c = std::getc(file)) != EOF;)
            sum += unsigned(c);
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_GFileStream(benchmark::State &state)
{
    for (auto _ : state)
    {
        // A new GFile in each iteration, so opening counts here as fopen does in BM_Getc.
        GFile file;
        if (!file.Open(TheFile().Path(), O_READ))
        {
            state.SkipWithError("cannot open the file");
            break;
        }
        unsigned sum = 0;
        std::uint8_t byte;
        for (long i = 0; i < kFileSize; i++)
        {
            file >> byte;
            sum += byte;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (TheFile().Path().empty())
    {
        std::fprintf(stderr, "cannot make the file\n");
        return 1;
    }
    // The names label the ratio GFileStream / Getc; RunInRounds must get its functions in this
    // same order, measured first.
    RatioReporter reporter("GFileStream", "Getc");
    reporter.RunInRounds(5, BM_GFileStream, BM_Getc);
    benchmark::Shutdown();
    return 0;
}
