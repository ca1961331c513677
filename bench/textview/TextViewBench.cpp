// Setting a 10 MB text (wrap and link scan) against one newline-counting pass
// over the same bytes, and a paint in the middle of that text against a paint
// at its top. Prints the ratios: the set should stay within a small multiple
// of the plain pass, and the two paints should cost the same.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "textview/GTextView.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GApp.h"

namespace
{
constexpr std::size_t TextBytes = 10u << 20;

const std::string &BigText()
{
    static const std::string text = [] {
        const char *lines[] = {
            "The quick brown fox jumps over the lazy dog; see http://example.com/fox?jump=1 for more.\n",
            "\tIndented line with a mail address joe.bloggs@example.org, and some further words.\n",
            "A rather long line of ordinary words that wraps at the width of the view more than once, "
            "because it goes on and on without any newline in it at all.\n",
            "\n",
        };
        std::string t;
        t.reserve(TextBytes + 256);
        for (std::size_t i = 0; t.size() < TextBytes; ++i)
            t += lines[i % 4];
        return t;
    }();
    return text;
}

GApp *App()
{
    static int argc = 1;
    static char name[] = "bench_textview";
    static char *argv[] = {name, nullptr};
    static GApp *app = new GApp(argc, argv);
    return app;
}

GTextView &View()
{
    static GTextView *view = [] {
        App();
        auto *v = new GTextView(102, 0, 0, 600, 800, 0, 0, nullptr);
        v->Name(BigText().c_str());
        return v;
    }();
    return *view;
}

void CountNewlines(benchmark::State &state)
{
    const std::string &text = BigText();
    for (auto _ : state)
        benchmark::DoNotOptimize(std::count(text.begin(), text.end(), '\n'));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void SetText(benchmark::State &state)
{
    GTextView &view = View();
    for (auto _ : state)
        benchmark::DoNotOptimize(view.Name(BigText().c_str()));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(BigText().size()));
    state.counters["rows"] = view.GetRowCount();
    state.counters["links"] = double(view.RunCount());
}

// A paint with the view scrolled to a fraction (in percent) of its rows.
void Paint(benchmark::State &state)
{
    GTextView &view = View();
    view.OnMouseWheel(-1e9);
    view.OnMouseWheel(double(view.GetRowCount()) * double(state.range(0)) / 100.0);
    GMemDC surface(view.X(), view.Y(), 32);
    for (auto _ : state)
        view.OnPaint(&surface);
    state.counters["row"] = view.ScrollPos();
}

// Keeps the median processor and real times of every run. On a loaded
// machine the real times wait for the processor; the processor times compare.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Times
    {
        double cpu = 0, real = 0;  // milliseconds
    };

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
        {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            std::string args = run.run_name.args.empty() ? "" : "/" + run.run_name.args;
            times_[run.run_name.function_name + args] = {run.GetAdjustedCPUTime(), run.GetAdjustedRealTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    Times Of(const std::string &name) const
    {
        auto it = times_.find(name);
        return it == times_.end() ? Times{} : it->second;
    }
    void PrintRatio(const char *what, const std::string &measured, const std::string &reference) const
    {
        Times m = Of(measured), r = Of(reference);
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0; };
        std::printf("%s: %.2f processor, %.2f real (%.2f ms / %.2f ms processor)\n", what, ratio(m.cpu, r.cpu),
                    ratio(m.real, r.real), m.cpu, r.cpu);
    }

private:
    std::map<std::string, Times> times_;
};
}  // namespace

#define TEXTVIEW_OPTIONS ->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true)
BENCHMARK(CountNewlines) TEXTVIEW_OPTIONS;
BENCHMARK(SetText) TEXTVIEW_OPTIONS;
BENCHMARK(Paint)->Arg(0)->Arg(50)->Arg(99) TEXTVIEW_OPTIONS;

int main(int argc, char **argv)
{
    // No display is needed: the view paints onto a memory surface.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Name(10 MB) / newline count", "SetText", "CountNewlines");
    std::printf("Name(10 MB) takes %.0f ms processor, %.0f ms real (target well under 1000 ms)\n",
                reporter.Of("SetText").cpu, reporter.Of("SetText").real);
    reporter.PrintRatio("Paint at the middle / paint at the top (target about 1)", "Paint/50", "Paint/0");
    reporter.PrintRatio("Paint near the end / paint at the top (target about 1)", "Paint/99", "Paint/0");
    benchmark::Shutdown();
    return 0;
}
