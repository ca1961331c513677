// Decoding 4000 x 3000 RGB TIFF files with GdcTiff and with libtiff
// (TIFFReadEncodedStrip into a surface of the same kind) in the same run, on the layouts
// cameras, scanners and screenshot tools write. The ratios of CPU time are
// printed at the end; the target is at most 1 on every input.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/BenchImages.h"
#include "bench/PairedRounds.h"
#include "filters/GdcTiff.h"

namespace
{

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kRounds = 9;
constexpr int kIterations = 2;

struct Input
{
    const char *name;
    bool photo;  // else a screenshot
    std::uint16_t compression;
    bool predictor;
    bool oneStrip;  // else libtiff's default strips of about 8 KB
};

// Writes rgb, packed at 3 bytes a pixel, to the temporary directory and returns the path. The
// process id in the name keeps runs side by side from overwriting each other's files. The path
// comes back even when the file could not be created; Libtiff then reports the failure on opening
// it.
std::string WriteTestFile(const Input &input, const std::vector<std::uint8_t> &rgb)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bench_tiff_" + std::to_string(::getpid()) + "_" + input.name + ".tif"))
                                 .string();
    TIFF *tif = TIFFOpen(path.c_str(), "w");
    if (!tif)
        return path;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(kWidth));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(kHeight));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, input.compression);
    // The predictor tag belongs to the codec, so libtiff knows it only once the compression is
    // set.
    if (input.predictor)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    // The default follows from the size of a row, so width, depth and samples must be set before.
    // A row is 4000 * 3 = 12000 bytes, above the 8 KB libtiff aims at, so a default strip holds
    // one row: 3000 strips against one.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, input.oneStrip ? std::uint32_t(kHeight) : TIFFDefaultStripSize(tif, 0));
    for (int y = 0; y < kHeight; ++y)
    {
        // A copy, because libtiff's predictor takes differences in the caller's buffer and rgb
        // serves later inputs too.
        std::vector<std::uint8_t> row(rgb.begin() + std::ptrdiff_t(y) * kWidth * 3,
                                      rgb.begin() + std::ptrdiff_t(y + 1) * kWidth * 3);
        TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0);
    }
    TIFFClose(tif);
    return path;
}

// Filter and surface are new in each pass, so opening the file and setting up memory are timed
// along with decoding.
void Ours(benchmark::State &state, const std::string &path)
{
    for (auto _ : state)
    {
        GdcTiff filter;
        GMemDC surface;
        if (!filter.Open(path, O_READ) || !filter.ReadSurface(&surface))
            state.SkipWithError("GdcTiff could not read the file");
        benchmark::DoNotOptimize(surface[0]);
    }
}

void Libtiff(benchmark::State &state, const std::string &path)
{
    for (auto _ : state)
    {
        TIFF *tif = TIFFOpen(path.c_str(), "r");
        if (!tif)
        {
            state.SkipWithError("libtiff could not read the file");
            break;
        }
        // Into a surface like ours, so that both decoders get the same memory.
        GMemDC surface(kWidth, kHeight, 24);
        // Strips are stored end to end, so rows fall in place only while the row step is exactly
        // kWidth * 3 = 12000 bytes, without padding.
        const tmsize_t size = tmsize_t(surface.GetRowStep()) * kHeight;
        tmsize_t at = 0;
        for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s)
            at += TIFFReadEncodedStrip(tif, s, surface[0] + at, size - at);
        benchmark::DoNotOptimize(surface[0]);
        TIFFClose(tif);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    const std::vector<std::uint8_t> photo = PhotoPixels(kWidth, kHeight), screen = ScreenPixels(kWidth, kHeight);
    // Several entries differ from another in one respect: lzw_photo and lzw_onestrip_photo in the
    // strips, lzw_predictor_photo and deflate_predictor_photo in the codec.
    const Input inputs[] = {
        {"lzw_photo", true, COMPRESSION_LZW, false, false},
        {"lzw_predictor_screenshot", false, COMPRESSION_LZW, true, false},
        {"lzw_onestrip_photo", true, COMPRESSION_LZW, false, true},
        {"lzw_predictor_photo", true, COMPRESSION_LZW, true, false},
        {"deflate_predictor_photo", true, COMPRESSION_ADOBE_DEFLATE, true, false},
        {"none_photo", true, COMPRESSION_NONE, false, false},
    };
    std::vector<std::string> paths;
    PairedRounds rounds;
    for (const Input &input : inputs)
    {
        paths.push_back(WriteTestFile(input, input.photo ? photo : screen));
        // The lambdas capture this copy by value: a reference into paths would dangle once the
        // vector grows.
        const std::string path = paths.back();
        rounds.Add(input.name, [path](benchmark::State &state) { Ours(state, path); },
                   [path](benchmark::State &state) { Libtiff(state, path); }, 1.0);
    }
    // The lambdas open the files by path, so the files are removed only after this.
    rounds.RunAll(kRounds, kIterations);
    for (const std::string &path : paths)
        std::remove(path.c_str());
    benchmark::Shutdown();
    return 0;
}
