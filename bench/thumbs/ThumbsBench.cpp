// Time until the last thumbnail of a folder of camera photos and screenshots
// is in the view, against ImageMagick making the same 96-pixel thumbnails of
// the same files in one process (mogrify, the per-file form of convert, with
// reduced JPEG decoding as we do), in the same run. Also the memory the view
// holds for 10,000 thumbnails.
//
// Usage: bench_thumbs [rounds] [folder]; the files are made on the first run
// in folder (default: a folder under the temporary folder) and kept.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "thumbs/GThumbLoader.h"
#include "thumbs/GThumbView.h"
#include "zul/core/GFilter.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GApp.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int Photos = 200, Screenshots = 200;
constexpr int Variants = 8;  // distinct images; the rest are copies

// Smooth light with sensor noise, as in a photograph.
std::unique_ptr<GSurface> Photo(int width, int height, unsigned seed)
{
    auto image = std::make_unique<GMemDC>(width, height, 24);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        std::uint8_t *row = (*image)[y];
        for (int x = 0; x < width * 3; ++x) {
            const int c = x % 3, px = x / 3;
            const double light = 128 + 60 * std::sin(px * 0.004 + c + seed) * std::cos(y * 0.003 - c) +
                                 40 * std::sin((px + y) * 0.02 + c * 2);
            row[x] = std::uint8_t(std::clamp(light + int(random() % 9) - 4, 0.0, 255.0));
        }
    }
    return image;
}

// Flat windows with title bars and lines of text-like marks.
std::unique_ptr<GSurface> Screenshot(int width, int height, unsigned seed)
{
    auto image = std::make_unique<GMemDC>(width, height, 24);
    image->Colour(0xE0D8D0, 24);
    image->Rectangle();
    std::mt19937 random(seed);
    for (int window = 0; window < 10; ++window) {
        const int x0 = int(random() % unsigned(width - 500)), y0 = int(random() % unsigned(height - 400));
        const int w = 300 + int(random() % 200), h = 200 + int(random() % 200);
        image->Colour(COLOUR(random() & 0xFFFFFF) | 0x808080, 24);
        image->Rectangle(x0, y0, x0 + w, y0 + h);
        image->Colour(0x804020, 24);
        image->Rectangle(x0, y0, x0 + w, y0 + 20);
        image->Colour(0, 24);
        for (int y = y0 + 30; y < y0 + h - 10; y += 16)
            for (int x = x0 + 8; x < x0 + w - 8; x += 7)
                if (random() % 4)
                    image->Rectangle(x, y, x + 4, y + 8);
    }
    return image;
}

bool Write(GSurface *image, const std::string &path)
{
    std::unique_ptr<GFilter> filter(GFilterFactory::New(path.c_str()));
    return filter && filter->Open(path, O_WRITE) && filter->WriteSurface(image);
}

void MakeFolder(const fs::path &folder)
{
    if (fs::exists(folder / "done"))
        return;
    fs::create_directories(folder);
    std::printf("making %d photos of 4000 x 3000 and %d screenshots of 1920 x 1080 in %s\n", Photos, Screenshots,
                folder.c_str());
    for (int v = 0; v < Variants; ++v) {
        Write(Photo(4000, 3000, unsigned(v)).get(), folder / ("photo" + std::to_string(v) + ".jpg"));
        Write(Screenshot(1920, 1080, unsigned(v)).get(), folder / ("shot" + std::to_string(v) + ".png"));
    }
    for (int i = Variants; i < Photos; ++i)
        fs::copy_file(folder / ("photo" + std::to_string(i % Variants) + ".jpg"), folder / ("photo" + std::to_string(i) + ".jpg"));
    for (int i = Variants; i < Screenshots; ++i)
        fs::copy_file(folder / ("shot" + std::to_string(i % Variants) + ".png"), folder / ("shot" + std::to_string(i) + ".png"));
    std::FILE *done = std::fopen((folder / "done").c_str(), "w");
    if (done)
        std::fclose(done);
}

// Seconds until the view holds every thumbnail of folder.
double Ours(GThumbView &view, const fs::path &folder, std::size_t *count)
{
    const auto start = Clock::now();
    view.OpenFolder(folder.c_str());
    // Sleeps between the loader's messages, as the program's event loop does.
    while (view.Loader)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::lock_guard lock(view.Share()->Lock);
    *count = view.Thumbs.size();
    return seconds;
}

// Seconds for ImageMagick to make the same thumbnails in one process.
double Reference(const fs::path &folder, const fs::path &out)
{
    fs::remove_all(out);
    fs::create_directories(out);
    std::vector<std::string> args = {"mogrify", "-path", out.string(), "-define", "jpeg:size=192x192",
                                     "-sample", "96x96", "-format", "ppm"};
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".jpg" || entry.path().extension() == ".png")
            args.push_back(entry.path().string());
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp("mogrify", argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::printf("mogrify failed (status %d)\n", status);
    return seconds;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

long RssKb()
{
    std::FILE *f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The memory the view holds for 10,000 thumbnails of 4:3 pictures.
void Memory(GThumbView &view, const fs::path &folder)
{
    const fs::path many = folder / "many";
    if (!fs::exists(many / "done")) {
        fs::create_directories(many);
        Write(Photo(400, 300, 1).get(), (many / "0.png").string());
        for (int i = 1; i < 10000; ++i)
            fs::copy_file(many / "0.png", many / (std::to_string(i) + ".png"), fs::copy_options::overwrite_existing);
        std::FILE *done = std::fopen((many / "done").c_str(), "w");
        if (done)
            std::fclose(done);
    }
    view.Clear();
    const long before = RssKb();
    std::size_t count = 0;
    Ours(view, many, &count);
    const long after = RssKb();
    std::int64_t stripBytes = 0;
    for (const auto &strip : view.Strips)
        stripBytes += std::int64_t(strip->GetRowStep()) * strip->Y();
    std::printf("10,000 thumbnails: %zu shown, %zu strips of %d bits, %.1f MB of strips, resident set grew %.1f MB\n",
                count, view.Strips.size(), view.Strips.empty() ? 0 : view.Strips[0]->GetBits(),
                double(stripBytes) / 1048576.0, double(after - before) / 1024.0);
    view.Clear();
}

}  // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "tarvel_bench_thumbs";
    // No display is needed: the view is never shown.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GApp app(argc, argv);
    MakeFolder(folder / "photos");
    GThumbView view(nullptr);

    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        std::size_t count = 0;
        ours.push_back(Ours(view, folder / "photos", &count));
        theirs.push_back(Reference(folder / "photos", folder / "magick"));
        std::printf("round %d: ours %.2f s (%zu thumbnails), ImageMagick %.2f s, ratio %.2f\n", round + 1, ours.back(),
                    count, theirs.back(), ours.back() / theirs.back());
        view.Clear();
    }
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size(); ++i)
        ratios.push_back(ours[i] / theirs[i]);
    std::printf("median: ours %.2f s, ImageMagick %.2f s; ratio %.2f (range %.2f .. %.2f, target <= 1.0)\n",
                Median(ours), Median(theirs), Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    Memory(view, folder);
    while (GThumbLoader::Alive() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return 0;
}
