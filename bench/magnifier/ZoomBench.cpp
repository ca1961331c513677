// One paint of a 1920 x 1080 zoom view at zoom 2 and 16 on a private X server:
// the whole paint and the paint without the screen copy (enlargement, grid,
// frame) against the screen copy alone; the step-by-step drawing of one
// rectangle per pixel for comparison; and the memory of 10,000 paints.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "app/XvfbServer.h"
#include "bench/core/RatioReporter.h"
#include "magnifier/GZoom.h"
#include "magnifier/QtScreenSource.h"
#include "magnifier/ReferenceZoom.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GdcDevice.h"

namespace
{
constexpr int Width = 1920, Height = 1080;

// The real screen's depth and pointer, with a copy that costs nothing: what
// a paint does besides copying the screen.
class NoCopyScreen : public QtScreenSource
{
public:
    bool Capture(GSurface &, int, int) override { return true; }
};

void Capture(benchmark::State &state, int zoom)
{
    QtScreenSource screen;
    GMemDC small((Width + zoom - 1) / zoom, (Height + zoom - 1) / zoom, screen.Depth());
    for (auto _ : state)
        benchmark::DoNotOptimize(screen.Capture(small, 960 - small.X() / 2, 540 - small.Y() / 2));
}

void Paint(benchmark::State &state, int zoom, std::unique_ptr<ScreenSource> screen)
{
    GZoom view;
    view.Zoom = zoom;
    view.Grid = true;
    if (screen)
        view.SetScreen(std::move(screen));
    GMemDC surface(Width, Height, 32);
    for (auto _ : state)
        view.OnPaint(&surface);
}

void PlainDrawing(benchmark::State &state, int zoom)
{
    NoCopyScreen screen;
    GMemDC surface(Width, Height, 32);
    for (auto _ : state)
        ReferenceZoom(surface, screen, zoom, true);
}

long ResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Paints with the real copy; the resident memory after a warm-up and after
// 10,000 more paints.
void PaintMemory()
{
    GZoom view;
    view.Zoom = 8;
    view.Grid = true;
    GMemDC surface(640, 480, 32);
    for (int i = 0; i < 200; i++)
        view.OnPaint(&surface);
    const long before = ResidentKb();
    for (int i = 0; i < 10000; i++)
        view.OnPaint(&surface);
    const long after = ResidentKb();
    std::printf("10,000 paints (640 x 480, zoom 8): resident memory %ld KB before, %ld KB after, growth %ld KB\n",
                before, after, after - before);
}

void Compare(const char *measured, const char *reference, const std::function<void(benchmark::State &)> &m,
             const std::function<void(benchmark::State &)> &r)
{
    RatioReporter reporter(measured, reference);
    reporter.RunInRounds(3, m, r);
    benchmark::ClearRegisteredBenchmarks();
}
}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    XvfbServer server(Width, Height);
    if (server.Display().empty())
    {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int appArgc = 1;
    GApp app(appArgc, argv);
    GdcDevice device;
    std::printf("screen depth %d\n", device.GetBits());

    for (int zoom : {2, 16})
    {
        const std::string z = std::to_string(zoom);
        auto capture = [zoom](benchmark::State &s) { Capture(s, zoom); };
        Compare(("EnlargeZoom" + z).c_str(), ("CaptureZoom" + z).c_str(),
                [zoom](benchmark::State &s) { Paint(s, zoom, std::make_unique<NoCopyScreen>()); }, capture);
        Compare(("PaintZoom" + z).c_str(), ("CaptureZoom" + z).c_str(),
                [zoom](benchmark::State &s) { Paint(s, zoom, nullptr); }, capture);
        Compare(("EnlargeZoom" + z).c_str(), ("PlainDrawingZoom" + z).c_str(),
                [zoom](benchmark::State &s) { Paint(s, zoom, std::make_unique<NoCopyScreen>()); },
                [zoom](benchmark::State &s) { PlainDrawing(s, zoom); });
    }
    PaintMemory();
    benchmark::Shutdown();
    return 0;
}
