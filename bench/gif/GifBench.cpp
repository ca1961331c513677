// Decoding the same large GIFs with GdcGif and with giflib in one run, and
// the throughput of Lzw::Compress. The files are written by giflib's encoder
// from a photo-like and a flat screenshot-like 4000 x 3000 image.
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "filters/GdcGif.h"
#include "filters/Lzw.h"
#include "zul/core/BytePipe.h"

namespace {

// 4000 * 3000 makes 12,000,000 pixels of one byte each, a colour index per pixel.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
// Rounds alternate the two decoders so that load on the machine falls on
// both alike; each keeps its fastest round.
constexpr int kRounds = 5;

using Pixels = std::vector<std::uint8_t>;

// A xorshift generator that advances the caller's state. The fixed seeds below give the same
// images on each run. A seed must not be 0, as shifts and XORs of 0 stay 0.
std::uint32_t NextRandom(std::uint32_t &state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Smooth shapes with grain, as a photo reduced to 256 colours looks.
Pixels PhotoLike()
{
    Pixels pixels(std::size_t(kWidth) * kHeight);
    std::uint32_t state = 12345;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The waves add up to at most 60 + 45 + 25 = 130 either way, so v lies between -2 and
            // 258.
            double v = 128 + 60 * std::sin(x / 150.0) + 45 * std::cos(y / 110.0) + 25 * std::sin((x + y) / 37.0);
            // Grain of -12 to 12 widens the range to -14 to 270; without the clamp below, such
            // values would not fit a byte.
            v += int(NextRandom(state) % 25) - 12;
            pixels[std::size_t(y) * kWidth + std::size_t(x)] = std::uint8_t(std::clamp(v, 0.0, 255.0));
        }
    }
    return pixels;
}

// Flat windows with borders and lines of small glyph-like marks.
Pixels ScreenshotLike()
{
    Pixels pixels(std::size_t(kWidth) * kHeight, 1);
    std::uint32_t state = 777;
    // Fills a rectangle whose x2 and y2 are exclusive, clipped to the image. x1 must lie left of
    // the right edge, or the range given to std::fill would run backwards; the windows below start
    // at x = 3399 at most.
    auto fill = [&](int x1, int y1, int x2, int y2, std::uint8_t colour) {
        for (int y = std::max(y1, 0); y < std::min(y2, kHeight); ++y)
            std::fill(pixels.begin() + y * kWidth + std::max(x1, 0), pixels.begin() + y * kWidth + std::min(x2, kWidth),
                      colour);
    };
    for (int w = 0; w < 40; ++w) {
        // A window may hang over the edge: x = 3399 with width 1199 ends at 4598, past 4000. The
        // order of these draws is part of what makes the image repeatable.
        const int x = int(NextRandom(state) % 3400), y = int(NextRandom(state) % 2500);
        const int width = 300 + int(NextRandom(state) % 900), height = 200 + int(NextRandom(state) % 700);
        // The next two fills start 2 pixels further in, which leaves a frame of colour 20 that is
        // 2 pixels wide.
        fill(x, y, x + width, y + height, 20);                                       // border
        fill(x + 2, y + 2, x + width - 2, y + 30, std::uint8_t(30 + w % 8));         // title bar
        fill(x + 2, y + 30, x + width - 2, y + height - 2, std::uint8_t(200 + w % 4));  // client area
        // Glyphs of 4 x 8 pixels on lines 18 pixels apart, inside the image.
        const int right = std::min(x + width - 8, kWidth), bottom = std::min(y + height - 2, kHeight);
        // Glyph pixels are written without the clipping of fill, so this test and the one on gx
        // keep the whole 4 x 8 cell inside the image.
        for (int line = y + 40; line + 8 <= bottom; line += 18) {
            for (int gx = x + 8; gx + 4 <= right; gx += 8) {
                // One number decides both whether the cell is a space and which of its 32 pixels
                // are set.
                const std::uint32_t glyph = NextRandom(state);
                if (glyph % 5 == 0)
                    continue;  // a space
                for (int k = 0; k < 32; ++k) {
                    // Bit k is the pixel at row k / 4 and column k % 4: bit 13 lands in row 3,
                    // column 1. A clear bit leaves the client colour.
                    if (glyph >> k & 1)
                        pixels[std::size_t(line + k / 4) * kWidth + std::size_t(gx + k % 4)] = 3;
                }
            }
        }
    }
    return pixels;
}

// Returns the path once the file is complete and closed, or an empty string on failure, which main
// checks for.
std::string WriteWithGiflib(const std::string &path, const Pixels &pixels)
{
    int error = 0;
    GifFileType *gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif)
        return {};
    std::vector<GifColorType> colours(256);
    // The blue value wraps at 256, so i = 100 gives 300 - 256 = 44. Red is i itself, so no two
    // entries are alike.
    for (int i = 0; i < 256; ++i)
        colours[std::size_t(i)] = {GifByteType(i), GifByteType(255 - i), GifByteType(i * 3)};
    ColorMapObject *map = GifMakeMapObject(256, colours.data());
    bool ok = EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr) == GIF_OK;
    // The first row that fails ends the loop. The cast is there because EGifPutLine takes a
    // pointer to non-const pixels, one row at a time.
    for (int y = 0; ok && y < kHeight; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType *>(pixels.data() + std::size_t(y) * kWidth), kWidth) == GIF_OK;
    // The close stands before && ok so that it runs even after a failed row.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    GifFreeMapObject(map);
    return ok ? path : std::string();
}

struct Files
{
    std::string folder;
    // Both maps use the image name as key; it also becomes the file name and part of the benchmark
    // names.
    std::map<std::string, Pixels> pixels;
    std::map<std::string, std::string> paths;

    Files()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvel-bench-gif-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        folder = pattern;
        pixels["photo"] = PhotoLike();
        pixels["screenshot"] = ScreenshotLike();
        for (const auto &[name, image] : pixels)
            paths[name] = WriteWithGiflib(folder + "/" + name + ".gif", image);
    }
    ~Files()
    {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }
};

Files &TheFiles()
{
    static Files files;
    return files;
}

void DecodeGdcGif(benchmark::State &state, const std::string &path)
{
    for (auto _ : state) {
        // The decoder and surface are new in each iteration, so opening the file and making the
        // surface count, as the open and the slurp do for giflib.
        GdcGif gif;
        GMemDC surface;
        if (!gif.Open(path, O_READ) || !gif.ReadSurface(&surface) || surface.X() != kWidth) {
            state.SkipWithError("GdcGif failed");
            return;
        }
        // Uses a value from the last row, 2999, so that the decoded result counts as needed.
        benchmark::DoNotOptimize(surface[kHeight - 1][kWidth - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void DecodeGiflib(benchmark::State &state, const std::string &path)
{
    for (auto _ : state) {
        int error = 0;
        GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
        // The order matters: gif must be non-null before DGifSlurp, and the image count is known
        // only after it.
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
            state.SkipWithError("giflib failed");
            return;
        }
        // Index 11,999,999, the last pixel. It has to be read before the close below, which frees
        // the images.
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[std::size_t(kWidth) * kHeight - 1]);
        DGifCloseFile(gif, &error);
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void CompressLzw(benchmark::State &state, const Pixels &pixels)
{
    for (auto _ : state) {
        // Each iteration needs a freshly filled pipe; pushing the 12,000,000 bytes is kept out of
        // the measured time.
        state.PauseTiming();
        BytePipe in, out;
        in.Push(pixels.data(), std::int64_t(pixels.size()));
        state.ResumeTiming();
        Lzw lzw;
        if (!lzw.Compress(&out, &in)) {
            state.SkipWithError("Compress failed");
            return;
        }
        benchmark::DoNotOptimize(out.Sizeof());
    }
    // Throughput is counted in input bytes, not in the size of the compressed output.
    state.SetBytesProcessed(state.iterations() * std::int64_t(pixels.size()));
}

// Keeps the fastest decode of each file by each decoder to print their ratio.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string &name = run.run_name.function_name;
            // "GdcGif/photo/round:3" becomes "GdcGif/photo", so the rounds share one entry.
            // "LzwCompress/photo" has no round, and substr then keeps the whole name.
            const std::string key = name.substr(0, name.find("/round"));
            // The 1e300 pair goes in only when the key is new, so the first run always replaces
            // it; later rounds get the stored pair by reference.
            auto &[real, cpu] = fastest_.try_emplace(key, 1e300, 1e300).first->second;
            real = std::min(real, run.GetAdjustedRealTime());
            cpu = std::min(cpu, run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        for (const auto &[image, target] : {std::pair{"photo", 0.6}, std::pair{"screenshot", 1.0}}) {
            auto ours = fastest_.find(std::string("GdcGif/") + image);
            auto theirs = fastest_.find(std::string("giflib/") + image);
            // A benchmark left out by a command-line filter has no entry, and its image gets no
            // ratio.
            if (ours == fastest_.end() || theirs == fastest_.end())
                continue;
            // Only CPU time is held against the target: 30 ms against 60 ms gives 0.5, which meets
            // 0.6 for the photo. Both decoders must be registered with the same time unit.
            const double cpu = ours->second.second / theirs->second.second;
            std::printf("%s: GdcGif / giflib decode time (fastest of %d rounds): real %.3f, CPU %.3f (target %.2f%s)\n",
                        image, kRounds, ours->second.first / theirs->second.first, cpu, target,
                        cpu <= target ? "" : ", MISSED");
        }
    }

private:
    std::map<std::string, std::pair<double, double>> fastest_;  // real, CPU
};

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // This first call draws both images and writes the files, before anything is timed.
    Files &files = TheFiles();
    for (const auto &[name, path] : files.paths) {
        if (path.empty()) {
            std::fprintf(stderr, "cannot write the %s GIF\n", name.c_str());
            return 1;
        }
    }
    // Registration order is run order: within a round the two decoders of the same file run next
    // to each other.
    for (int round = 0; round < kRounds; ++round) {
        const std::string suffix = "/round:" + std::to_string(round);
        for (const auto &[name, path] : files.paths) {
            benchmark::RegisterBenchmark(("GdcGif/" + name + suffix).c_str(), DecodeGdcGif, path)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("giflib/" + name + suffix).c_str(), DecodeGiflib, path)
                ->Unit(benchmark::kMillisecond);
        }
    }
    // Registered once per image without rounds, as there is no reference to compare with;
    // PrintRatios does not look these up.
    for (const auto &[name, pixels] : files.pixels)
        benchmark::RegisterBenchmark(("LzwCompress/" + name).c_str(), CompressLzw, pixels)
            ->Unit(benchmark::kMillisecond);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Has to follow the run, since ReportRuns fills the times during it.
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
