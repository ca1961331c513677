// Time until the last thumbnail of a folder of camera photos and screenshots
// is in the view (the shared thumbnail cache empty), against ImageMagick
// making the same 96-pixel thumbnails of the same files in one process
// (mogrify, the per-file form of convert, with reduced JPEG decoding as we
// do), in the same run. Then a folder of 1,000 photos opened twice (the
// second time from the cache the first wrote), and a folder of 100,000 small
// images scrolled through from top to bottom: first screen, time per screen
// and peak resident memory against the memory budget.
//
// Usage: bench_thumbs [rounds] [folder] [stride]; the files are made on the
// first run in folder (default: a folder under the temporary folder) and
// kept. Rounds 0 leaves out the openings of photos; the scrolling moves on by
// stride screens at a time (1: every screen, as scrolling slowly; more: a
// fast scroll that passes screens over). The
// thumbnail cache is the folder's own (XDG_CACHE_HOME), emptied before each
// first opening.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "thumbs/GThumbLoader.h"
#include "thumbs/GThumbView.h"
#include "zul/core/GFilter.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GScrollBar.h"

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

// Files named prefix<i>.jpg for i below count, hard links to the variants
// made by make(v): distinct paths (and cache entries) without the disk cost.
void MakeLinks(const fs::path &folder, int count, int variants, const std::function<void(const fs::path &, int)> &make)
{
    if (fs::exists(folder / "done"))
        return;
    fs::create_directories(folder / "variants");
    for (int v = 0; v < variants; ++v)
        make(folder / "variants" / (std::to_string(v) + ".jpg"), v);
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%06d.jpg", i);
        fs::create_hard_link(folder / "variants" / (std::to_string(i % variants) + ".jpg"), folder / name);
    }
    std::FILE *done = std::fopen((folder / "done").c_str(), "w");
    if (done)
        std::fclose(done);
}

// Processor time of the whole process, every thread: on a busy machine the
// wall time says more about the other programs.
double CpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Resident memory at its peak since the last reset, in KB.
long PeakKb()
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    long peak = 0;
    char line[256];
    while (f && std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld", &peak) == 1)
            break;
    if (f)
        std::fclose(f);
    return peak;
}

void ResetPeak()
{
    std::FILE *f = std::fopen("/proc/self/clear_refs", "w");
    if (f) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The load average of the last minute, as the system reports it.
double LoadAverage()
{
    double load = -1;
    std::FILE *f = std::fopen("/proc/loadavg", "r");
    if (f) {
        if (std::fscanf(f, "%lf", &load) != 1)
            load = -1;
        std::fclose(f);
    }
    return load;
}

// Paints the view until every cell on screen has its picture, sleeping
// between the loader's messages as the program's event loop does; seconds
// taken. listed, when given, receives the seconds until the view had cells.
double ShowScreen(GThumbView &view, GMemDC &screen, double *listed = nullptr)
{
    const auto start = Clock::now();
    for (;; QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents)) {
        view.OnPaint(&screen);
        {
            std::lock_guard lock(view.Share()->Lock);
            if (listed && *listed < 0 && !view.Thumbs.empty())
                *listed = std::chrono::duration<double>(Clock::now() - start).count();
            bool all = view.FirstVisible >= 0;
            for (std::size_t i = std::size_t(std::max(view.FirstVisible, 0)); all && i < view.Thumbs.size(); ++i) {
                const GThumb &thumb = *view.Thumbs[i];
                if (!thumb.Cell.Valid())
                    break;
                all = thumb.State == ThumbState::MADE || thumb.State == ThumbState::UNREADABLE;
            }
            if (all)
                return std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
}

// A folder of 100,000 small images scrolled through screen by screen, as
// the window shows it (800 x 600): the first screen's time, the time per
// screen and the peak resident memory against the budget.
void Scroll(const fs::path &folder, int stride)
{
    constexpr int Count = 100000;
    MakeLinks(folder, Count, 16, [](const fs::path &path, int v) { Write(Photo(160, 120, unsigned(v)).get(), path); });
    GThumbView view(nullptr);
    view.SetPos(GRegion(0, 0, 799, 599));
    view.SetPos(GRegion(0, 0, 799 + 800 - view.X(), 599));
    GMemDC screen(view.X(), view.Y(), 32);
    // Wakes the waits now and then whatever the loader does.
    QTimer tick;
    tick.start(20);
    ResetPeak();
    const long before = RssKb();
    const double loadBefore = LoadAverage();
    const auto start = Clock::now();
    const double cpuStart = CpuSeconds();
    view.OpenFolder(folder.c_str());
    double listed = -1;
    ShowScreen(view, screen, &listed);
    const double first = std::chrono::duration<double>(Clock::now() - start).count();
    const double firstCpu = CpuSeconds() - cpuStart;
    std::printf("100,000 images: first screen %.3f s (cells listed after %.3f s; %.3f s of processor time, all "
                "threads; target < 1 s), load average %.1f\n",
                first, listed, firstCpu, loadBefore);
    GScrollBar *bar = view.GetVScroll();
    int low = 0, high = 0;
    bar->GetLimits(low, high);
    std::vector<double> screens;
    long highest = RssKb();
    for (int at = 0; at <= high; at += view.Y() * stride) {
        bar->Value(at);
        screens.push_back(ShowScreen(view, screen));
        highest = std::max(highest, RssKb());
    }
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    std::printf("100,000 images, every %d screens: %zu cells, %zu screens top to bottom in %.1f s (%.1f s of processor "
                "time): median %.1f ms, mean %.1f ms (%.1f ms of processor time), slowest %.1f ms a screen; load "
                "average %.1f\n",
                stride, view.Thumbs.size(), screens.size(), total, cpu, Median(screens) * 1000,
                total / double(screens.size()) * 1000, cpu / double(screens.size()) * 1000,
                *std::max_element(screens.begin(), screens.end()) * 1000, LoadAverage());
    std::printf("  resident before %.0f MB, peak %.0f MB (sampled %.0f MB): %.0f MB over, budget %lld MB + 100 MB; "
                "strips now %.0f MB\n",
                before / 1024.0, PeakKb() / 1024.0, highest / 1024.0, (PeakKb() - before) / 1024.0,
                static_cast<long long>(view.MemoryBudget >> 20), double(view.StripBytes()) / 1048576.0);
    view.Clear();
}

// A folder of 1,000 camera photos opened twice: the second opening takes
// the pictures from the shared cache the first one wrote.
void TwiceOpened(GThumbView &view, const fs::path &folder, const fs::path &cache)
{
    MakeLinks(folder / "photos1000", 1000, Variants,
              [&folder](const fs::path &path, int v) { fs::copy_file(folder / "photos" / ("photo" + std::to_string(v) + ".jpg"), path); });
    fs::remove_all(cache);
    std::size_t count = 0;
    const double first = Ours(view, folder / "photos1000", &count);
    view.Clear();
    const double second = Ours(view, folder / "photos1000", &count);
    view.Clear();
    const double magick = Reference(folder / "photos1000", folder / "magick");
    std::printf("1,000 photos of 4000 x 3000: first opening %.2f s (ImageMagick %.2f s, ratio %.2f, target <= 1.0), "
                "second %.3f s (%zu thumbnails): ratio %.3f (target <= 0.1)\n",
                first, magick, first / magick, second, count, second / first);
}

}  // namespace

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is known
    const int rounds = argc > 1 ? std::max(0, std::atoi(argv[1])) : 3;
    const fs::path folder = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "tarvel_bench_thumbs";
    // No display is needed: the view is never shown.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const fs::path cache = folder / "cache";
    ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    GApp app(argc, argv);
    fs::remove_all(cache);
    // First, while the process is small: its peak is the scrolling's.
    Scroll(folder / "many", argc > 3 ? std::max(1, std::atoi(argv[3])) : 1);
    if (rounds == 0)
        return 0;
    MakeFolder(folder / "photos");
    GThumbView view(nullptr);

    std::vector<double> ours, theirs;
    for (int round = 0; round < rounds; ++round) {
        std::size_t count = 0;
        fs::remove_all(cache);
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
    TwiceOpened(view, folder, cache);
    while (GThumbLoader::Alive() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return 0;
}
