// Decoding a 4000 x 3000 RGB LZW TIFF with GdcTiff and with libtiff in the
// same run; the ratio of their CPU times is printed at the end (below 1:
// GdcTiff is faster). CPU time, because a shared machine stretches wall time.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "filters/GdcTiff.h"

namespace
{

constexpr std::uint32_t kWidth = 4000;
constexpr std::uint32_t kHeight = 3000;

// Photo-like content: smooth ramps with a little noise, written by libtiff
// with its default strips of about 8 KB.
std::string WriteTestFile(bool predictor)
{
    std::string path = (std::filesystem::temp_directory_path() /
                        (std::string("bench_tiff_") + (predictor ? "predictor" : "plain") + ".tif"))
                           .string();
    TIFF *tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return path;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    if (predictor)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    std::vector<std::uint8_t> row(kWidth * 3);
    std::uint32_t noise = 1;
    for (std::uint32_t y = 0; y < kHeight; ++y)
    {
        for (std::uint32_t x = 0; x < kWidth; ++x)
        {
            noise = noise * 1103515245 + 12345;
            int n = int(noise >> 29);
            row[3 * x] = std::uint8_t(x * 255 / kWidth + n);
            row[3 * x + 1] = std::uint8_t(y * 255 / kHeight + n);
            row[3 * x + 2] = std::uint8_t((x + y) / 28 + n);
        }
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    TIFFClose(tif);
    return path;
}

const std::string &TestFile(bool predictor)
{
    static const std::string plain = WriteTestFile(false);
    static const std::string differenced = WriteTestFile(true);
    return predictor ? differenced : plain;
}

void GdcTiffDecode(benchmark::State &state, bool predictor)
{
    const std::string &path = TestFile(predictor);
    for (auto _ : state)
    {
        GdcTiff filter;
        GMemDC surface;
        if (!filter.Open(path, O_READ) || !filter.ReadSurface(&surface))
            state.SkipWithError("GdcTiff could not read the file");
        benchmark::DoNotOptimize(surface[0]);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kWidth) * kHeight * 3);
}

void LibtiffDecode(benchmark::State &state, bool predictor)
{
    const std::string &path = TestFile(predictor);
    for (auto _ : state)
    {
        TIFF *tif = TIFFOpen(path.c_str(), "r");
        if (!tif)
        {
            state.SkipWithError("libtiff could not read the file");
            break;
        }
        std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 3);
        tmsize_t at = 0;
        for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
            at += TIFFReadEncodedStrip(tif, s, pixels.data() + at, tmsize_t(pixels.size()) - at);
        benchmark::DoNotOptimize(pixels.data());
        TIFFClose(tif);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(kWidth) * kHeight * 3);
}

BENCHMARK_CAPTURE(GdcTiffDecode, lzw, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibtiffDecode, lzw, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GdcTiffDecode, lzw_predictor, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LibtiffDecode, lzw_predictor, true)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's CPU time so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char *variant : {"lzw", "lzw_predictor"})
    {
        double ours = reporter.times[std::string("GdcTiffDecode/") + variant];
        double theirs = reporter.times[std::string("LibtiffDecode/") + variant];
        if (ours > 0 && theirs > 0)
            std::printf("GdcTiff / libtiff CPU time, %s: %.2f\n", variant, ours / theirs);
    }
    std::remove(TestFile(false).c_str());
    std::remove(TestFile(true).c_str());
    benchmark::Shutdown();
    return 0;
}
