// Decoding speed of our PNG and JPEG filters against the libraries they are
// measured by, in the same run: GdcPng against libpng's simplified read, on a
// photo-like RGB image and a screenshot-like palette image; GdcJpeg against a
// plain libjpeg-turbo decode loop on a 4000 x 3000 photo. The ratios printed
// at the end are ours over theirs (below 1: ours is faster).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include "filters/GdcJpeg.h"
#include "filters/GdcPng.h"

namespace {

// Smooth light with a little sensor noise, as in a photograph.
std::vector<std::uint8_t> PhotoPixels(int width, int height)
{
    std::mt19937 random(1);
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    std::size_t i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const double light = 128 + 60 * std::sin(x * 0.004 + c) * std::cos(y * 0.003 - c) +
                                     40 * std::sin((x + y) * 0.02 + c * 2);
                rgb[i++] = std::uint8_t(std::clamp(light + int(random() % 7) - 3, 0.0, 255.0));
            }
    return rgb;
}

// Flat windows, title bars and lines of glyph-like marks over a few colours.
std::vector<std::uint8_t> ScreenIndices(int width, int height)
{
    std::mt19937 random(2);
    std::vector<std::uint8_t> index(std::size_t(width) * std::size_t(height), 1);
    for (int window = 0; window < 12; ++window) {
        const int x0 = int(random() % unsigned(width - 400)), y0 = int(random() % unsigned(height - 300));
        const int w = 200 + int(random() % 200), h = 150 + int(random() % 150);
        const std::uint8_t face = std::uint8_t(2 + random() % 10);
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                std::uint8_t v = y < y0 + 20 ? 12 : face;
                if (y > y0 + 30 && (y - y0) % 16 < 10 && random() % 3 == 0)
                    v = 0;  // text
                index[std::size_t(y) * std::size_t(width) + std::size_t(x)] = v;
            }
    }
    return index;
}

struct Fixtures
{
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarvel_bench_png_jpeg_" + std::to_string(::getpid()));
    std::string photoPng = (folder / "photo.png").string();
    std::string screenPng = (folder / "screen.png").string();
    std::string photoJpeg = (folder / "photo.jpg").string();

    Fixtures()
    {
        std::filesystem::create_directories(folder);
        WritePng(photoPng, 2000, 1500, PNG_COLOR_TYPE_RGB, PhotoPixels(2000, 1500));
        WritePng(screenPng, 1920, 1080, PNG_COLOR_TYPE_PALETTE, ScreenIndices(1920, 1080));
        WriteJpeg(photoJpeg, 4000, 3000, PhotoPixels(4000, 3000));
    }
    ~Fixtures() { std::filesystem::remove_all(folder); }

    static void WritePng(const std::string &path, int width, int height, int colourType,
                         const std::vector<std::uint8_t> &pixels)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = png_uint_32(width);
        image.height = png_uint_32(height);
        std::vector<std::uint8_t> colourMap;
        if (colourType == PNG_COLOR_TYPE_PALETTE) {
            image.format = PNG_FORMAT_RGB_COLORMAP;
            image.colormap_entries = 256;
            for (int i = 0; i < 256; ++i)
                colourMap.insert(colourMap.end(), {std::uint8_t(i * 7), std::uint8_t(i * 13), std::uint8_t(255 - i)});
        } else {
            image.format = PNG_FORMAT_RGB;
        }
        png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, colourMap.empty() ? nullptr : colourMap.data());
    }

    static void WriteJpeg(const std::string &path, int width, int height, const std::vector<std::uint8_t> &rgb)
    {
        std::FILE *file = std::fopen(path.c_str(), "wb");
        jpeg_compress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, file);
        info.image_width = JDIMENSION(width);
        info.image_height = JDIMENSION(height);
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 85, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + std::size_t(info.next_scanline) * std::size_t(width) * 3);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(file);
    }
};

Fixtures *files = nullptr;

template <class Filter>
void Ours(benchmark::State &state, const std::string *path)
{
    for (auto _ : state) {
        Filter filter;
        GMemDC surface;
        if (!filter.Open(*path, O_READ) || !filter.ReadSurface(&surface))
            state.SkipWithError("our filter failed");
        benchmark::DoNotOptimize(surface[0]);
    }
}

void LibpngSimplified(benchmark::State &state, const std::string *path)
{
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path->c_str())) {
            state.SkipWithError("libpng failed");
            break;
        }
        // Palette images stay indices with their colour map, as ours do.
        const bool palette = image.format & PNG_FORMAT_FLAG_COLORMAP;
        image.format = palette ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_BGR;
        std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
        std::vector<std::uint8_t> colourMap(palette ? PNG_IMAGE_COLORMAP_SIZE(image) : 0);
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, palette ? colourMap.data() : nullptr))
            state.SkipWithError("libpng failed");
        benchmark::DoNotOptimize(pixels.data());
    }
}

void LibjpegLoop(benchmark::State &state, const std::string *path)
{
    for (auto _ : state) {
        std::FILE *file = std::fopen(path->c_str(), "rb");
        jpeg_decompress_struct info;
        jpeg_error_mgr errors;
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_stdio_src(&info, file);
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        const std::size_t stride = std::size_t(info.output_width) * std::size_t(info.output_components);
        std::vector<std::uint8_t> pixels(stride * info.output_height);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = pixels.data() + stride * info.output_scanline;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// The pairs take turns, several rounds, so that load from other programs on
// the machine falls on both alike; each keeps its fastest round.
constexpr int ROUNDS = 5;

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string name = run.run_name.function_name.substr(0, run.run_name.function_name.find('/'));
            auto &[real, cpu] = fastest_.try_emplace(name, 1e300, 1e300).first->second;
            real = std::min(real, run.GetAdjustedRealTime());
            cpu = std::min(cpu, run.GetAdjustedCPUTime());
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio(const std::string &ours, const std::string &theirs, const char *target) const
    {
        auto a = fastest_.find(ours), b = fastest_.find(theirs);
        if (a == fastest_.end() || b == fastest_.end())
            return;
        std::printf("%s / %s (fastest of %d rounds): real time %.3f, CPU time %.3f (target %s)\n", ours.c_str(),
                    theirs.c_str(), ROUNDS, a->second.first / b->second.first, a->second.second / b->second.second,
                    target);
    }

private:
    std::map<std::string, std::pair<double, double>> fastest_;  // real, CPU
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Fixtures fixtures;
    files = &fixtures;
    for (int round = 0; round < ROUNDS; ++round) {
        const std::string suffix = "/round:" + std::to_string(round);
        benchmark::RegisterBenchmark(("PngPhotoOurs" + suffix).c_str(), Ours<GdcPng>, &files->photoPng)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PngPhotoLibpng" + suffix).c_str(), LibpngSimplified, &files->photoPng)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PngScreenOurs" + suffix).c_str(), Ours<GdcPng>, &files->screenPng)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PngScreenLibpng" + suffix).c_str(), LibpngSimplified, &files->screenPng)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("JpegPhotoOurs" + suffix).c_str(), Ours<GdcJpeg>, &files->photoJpeg)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("JpegPhotoLibjpeg" + suffix).c_str(), LibjpegLoop, &files->photoJpeg)->Unit(benchmark::kMillisecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("PngPhotoOurs", "PngPhotoLibpng", "at most 1");
    reporter.PrintRatio("PngScreenOurs", "PngScreenLibpng", "at most 1");
    reporter.PrintRatio("JpegPhotoOurs", "JpegPhotoLibjpeg", "at most 1.05");
    benchmark::Shutdown();
    return 0;
}
