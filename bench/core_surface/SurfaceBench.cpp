// Surface operations that run on every paint, each against a plain loop
// over the same memory in the same run. Prints the ratios (target: close
// to 1 for whole-surface fills and copies; the others are for information:
// a call per small rectangle cannot match an inlined loop). CPU time, as
// the machine may be shared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "zul/core/GSurface.h"

namespace {

constexpr int Width = 1920, Height = 1080;

void FillSurface(GSurface &s)
{
    for (int y = 0; y < s.Y(); y++)
        for (int x = 0; x < s.X(); x++)
        {
            s.Colour(Rgb24(x, y, x ^ y), 24);
            s.Set(x, y);
        }
}

// Whole-surface fill at 32 bits, against memset of the same bytes: the
// fastest fill there is.
void PlainFill(benchmark::State &state)
{
    std::vector<std::uint8_t> pixels(std::size_t(Width) * Height * 4);
    for (auto _ : state)
    {
        std::memset(pixels.data(), 0x5C, pixels.size());
        benchmark::DoNotOptimize(pixels.data());
    }
}

void SurfaceFill(benchmark::State &state)
{
    GMemDC s(Width, Height, 32);
    s.Colour(0x5C5C5C, 24);
    for (auto _ : state)
    {
        s.Rectangle(nullptr);
        benchmark::DoNotOptimize(s[0]);
    }
}

// Whole-surface copy at the same depth.
void PlainCopy(benchmark::State &state)
{
    std::vector<std::uint8_t> from(std::size_t(Width) * Height * 4, 7), to(from.size());
    for (auto _ : state)
    {
        for (int y = 0; y < Height; y++)
            std::memcpy(to.data() + std::size_t(y) * Width * 4, from.data() + std::size_t(y) * Width * 4, Width * 4);
        benchmark::DoNotOptimize(to.data());
    }
}

// Blt of a whole surface of fromBits onto a 32-bit one: a plain copy at 32
// bits, the preview's conversion of a 24-bit image at 24.
void SurfaceBlt(benchmark::State &state, int fromBits)
{
    GMemDC from(Width, Height, fromBits), to(Width, Height, 32);
    FillSurface(from);
    for (auto _ : state)
    {
        to.Blt(0, 0, &from);
        benchmark::DoNotOptimize(to[0]);
    }
}

// The magnifier at zoom 2: one 2 x 2 rectangle per captured pixel of a
// 400 x 300 view, colour taken raw from the small surface.
constexpr int ViewX = 400, ViewY = 300, Zoom = 2;

void PlainEnlarge(benchmark::State &state)
{
    std::vector<std::uint32_t> small(std::size_t(ViewX / Zoom) * (ViewY / Zoom), 0x123456),
        big(std::size_t(ViewX) * ViewY);
    for (auto _ : state)
    {
        for (int y = 0; y < ViewY / Zoom; y++)
            for (int x = 0; x < ViewX / Zoom; x++)
            {
                std::uint32_t c = small[std::size_t(y) * (ViewX / Zoom) + std::size_t(x)];
                for (int dy = 0; dy < Zoom; dy++)
                    for (int dx = 0; dx < Zoom; dx++)
                        big[std::size_t(y * Zoom + dy) * ViewX + std::size_t(x * Zoom + dx)] = c;
            }
        benchmark::DoNotOptimize(big.data());
    }
}

void SurfaceEnlarge(benchmark::State &state)
{
    GMemDC small(ViewX / Zoom, ViewY / Zoom, 32), big(ViewX, ViewY, 32);
    FillSurface(small);
    for (auto _ : state)
    {
        for (int y = 0; y < small.Y(); y++)
            for (int x = 0; x < small.X(); x++)
            {
                big.Colour(small.Get(x, y), 0);
                big.Rectangle(x * Zoom, y * Zoom, x * Zoom + Zoom - 1, y * Zoom + Zoom - 1);
            }
        benchmark::DoNotOptimize(big[0]);
    }
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name == "median")
                seconds_[run.run_name.function_name] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double Ratio(const std::string &measured, const std::string &reference) const
    {
        auto m = seconds_.find(measured), r = seconds_.find(reference);
        return m == seconds_.end() || r == seconds_.end() || r->second <= 0 ? 0 : m->second / r->second;
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace

#define SURFACE_OPTIONS ->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true)
#define SURFACE_BENCH(name) BENCHMARK(name) SURFACE_OPTIONS
SURFACE_BENCH(PlainFill);
SURFACE_BENCH(SurfaceFill);
SURFACE_BENCH(PlainCopy);
BENCHMARK_CAPTURE(SurfaceBlt, SurfaceCopy, 32) SURFACE_OPTIONS;
SURFACE_BENCH(PlainEnlarge);
SURFACE_BENCH(SurfaceEnlarge);
BENCHMARK_CAPTURE(SurfaceBlt, SurfaceConvert, 24) SURFACE_OPTIONS;

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("Rectangle(whole) / plain fill: %.2f (target about 1)\n", reporter.Ratio("SurfaceFill", "PlainFill"));
    std::printf("Blt same depth / row memcpy: %.2f (target about 1)\n", reporter.Ratio("SurfaceBlt/SurfaceCopy", "PlainCopy"));
    std::printf("Enlarge with Rectangle / plain loop: %.2f (for information)\n",
                reporter.Ratio("SurfaceEnlarge", "PlainEnlarge"));
    std::printf("Blt 24 to 32 bits / row memcpy: %.2f (for information)\n",
                reporter.Ratio("SurfaceBlt/SurfaceConvert", "PlainCopy"));
    benchmark::Shutdown();
    return 0;
}
