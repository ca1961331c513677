// Decoding speed of our PNG and JPEG filters against the libraries they are
// measured by, in the same run, on 4000 x 3000 images: GdcPng against
// libpng's simplified read, on a photo-like RGB image and a screenshot-like
// palette image; GdcJpeg against a plain libjpeg-turbo decode loop on a
// photo. The references decode into surfaces like ours, so that both get the
// same memory. The ratios printed at the end are ours over theirs (below 1: ours
// is faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <unistd.h>

#include "bench/BenchImages.h"
#include "bench/PairedRounds.h"
#include "filters/GdcJpeg.h"
#include "filters/GdcPng.h"

namespace {

constexpr int WIDTH = 4000, HEIGHT = 3000;
constexpr int ROUNDS = 9, ITERATIONS = 2;

// Writes the three input files once, before timing starts, into a folder named with the process
// id, so two runs at the same time do not share files. Members are initialised in declaration
// order, so folder must stay above the three paths built from it.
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
        // The same pixels go into the PNG and the JPEG: 3 bytes each, 4000 x 3000 x 3 = 36,000,000
        // bytes.
        const std::vector<std::uint8_t> photo = PhotoPixels(WIDTH, HEIGHT);
        WritePng(photoPng, WIDTH, HEIGHT, PNG_COLOR_TYPE_RGB, photo);
        WritePng(screenPng, WIDTH, HEIGHT, PNG_COLOR_TYPE_PALETTE, ScreenIndices(WIDTH, HEIGHT));
        WriteJpeg(photoJpeg, WIDTH, HEIGHT, photo);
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
            // With this count and format, libpng reads 256 x 3 = 768 bytes from the colour map, so
            // ScreenPalette has to supply that many.
            image.colormap_entries = 256;
            colourMap = ScreenPalette();
        } else {
            image.format = PNG_FORMAT_RGB;
        }
        // The first 0 leaves 8-bit conversion off; the second, the row stride, tells libpng that
        // rows follow each other without padding.
        png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, colourMap.empty() ? nullptr : colourMap.data());
    }

    static void WriteJpeg(const std::string &path, int width, int height, const std::vector<std::uint8_t> &rgb)
    {
        std::FILE *file = std::fopen(path.c_str(), "wb");
        jpeg_compress_struct info;
        jpeg_error_mgr errors;
        // The error manager must be in place before jpeg_create_compress, which can already report
        // errors through it.
        info.err = jpeg_std_error(&errors);
        jpeg_create_compress(&info);
        jpeg_stdio_dest(&info, file);
        info.image_width = JDIMENSION(width);
        info.image_height = JDIMENSION(height);
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        // The defaults depend on in_color_space, so that is set first; they also reset the
        // quality, so jpeg_set_quality has to follow.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 85, TRUE);
        jpeg_start_compress(&info, TRUE);
        while (info.next_scanline < info.image_height) {
            // jpeg_write_scanlines advances next_scanline, which ends the loop. The last row,
            // 2999, starts at byte 2999 x 4000 x 3 = 35,988,000. The cast is needed because
            // libjpeg's row type is not const, although the compressor only reads the row.
            JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + std::size_t(info.next_scanline) * std::size_t(width) * 3);
            jpeg_write_scanlines(&info, &row, 1);
        }
        jpeg_finish_compress(&info);
        jpeg_destroy_compress(&info);
        std::fclose(file);
    }
};

// The benchmark lambdas capture nothing and reach the paths through this pointer, so main sets it
// before the rounds run, and the fixtures must outlive them.
Fixtures *files = nullptr;

// Filter and surface are created and destroyed inside the loop, so opening the file and obtaining
// and releasing the memory count towards each iteration, as they do in the reference loops.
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
        // Reading the header filled in the file's own format; overwriting it here chooses the
        // layout libpng delivers. The palette flag must therefore be taken first.
        image.format = palette ? PNG_FORMAT_RGB_COLORMAP : PNG_FORMAT_BGR;
        // Into a surface like ours, so that both decoders get the same memory.
        GMemDC surface(int(image.width), int(image.height), palette ? 8 : 24);
        // The size macro uses the format just set: a full palette of 256 entries takes 256 x 3 =
        // 768 bytes.
        std::vector<std::uint8_t> colourMap(palette ? PNG_IMAGE_COLORMAP_SIZE(image) : 0);
        // Passing the surface's row step lets libpng write straight into rows that may be padded.
        // This call also releases what the begin call allocated, so no png_image_free follows.
        if (!png_image_finish_read(&image, nullptr, surface[0], surface.GetRowStep(),
                                   palette ? colourMap.data() : nullptr))
            state.SkipWithError("libpng failed");
        benchmark::DoNotOptimize(surface[0]);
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
        // The output size and component count are settled only by jpeg_start_decompress, so the
        // surface cannot be made earlier. Three components give 24 bits per pixel.
        GMemDC surface(int(info.output_width), int(info.output_height), 8 * info.output_components);
        while (info.output_scanline < info.output_height) {
            // Each row is decoded directly into the surface, without a buffer between;
            // jpeg_read_scanlines advances output_scanline.
            JSAMPROW row = surface[int(info.output_scanline)];
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        benchmark::DoNotOptimize(surface[0]);
    }
}

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    Fixtures fixtures;
    files = &fixtures;
    // Declared after the fixtures, so it is destroyed before the files are removed.
    PairedRounds rounds;
    rounds.Add("png_rgb_photo", [](benchmark::State &state) { Ours<GdcPng>(state, &files->photoPng); },
               [](benchmark::State &state) { LibpngSimplified(state, &files->photoPng); }, 0.6);
    rounds.Add("png_palette_screenshot", [](benchmark::State &state) { Ours<GdcPng>(state, &files->screenPng); },
               [](benchmark::State &state) { LibpngSimplified(state, &files->screenPng); }, 1.0);
    rounds.Add("jpeg_photo", [](benchmark::State &state) { Ours<GdcJpeg>(state, &files->photoJpeg); },
               [](benchmark::State &state) { LibjpegLoop(state, &files->photoJpeg); }, 1.05);
    rounds.RunAll(ROUNDS, ITERATIONS);
    benchmark::Shutdown();
    return 0;
}
