// Setting a 10 MB text (wrap and link scan) against one newline-counting pass
// over the same bytes, and a paint in the middle of that text against a paint
// at its top. Prints the ratios: the set should stay within a small multiple
// of the plain pass, and the two paints should cost the same.
// Editing in the middle of a 1 MB and a 10 MB text, from the key event to the
// repainted view: typing a character, Enter, Backspace and pasting 100 KB,
// each against one frame at 60 Hz (16 ms) and the newline pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QWidget>

#include "textview/GTextView.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GApp.h"

namespace
{
constexpr std::size_t TextBytes = 10u << 20;

std::string MakeText(std::size_t bytes)
{
    const char *lines[] = {
        "The quick brown fox jumps over the lazy dog; see http://example.com/fox?jump=1 for more.\n",
        "\tIndented line with a mail address joe.bloggs@example.org, and some further words.\n",
        "A rather long line of ordinary words that wraps at the width of the view more than once, "
        "because it goes on and on without any newline in it at all.\n",
        "\n",
    };
    std::string t;
    t.reserve(bytes + 256);
    for (std::size_t i = 0; t.size() < bytes; ++i)
        t += lines[i % 4];
    return t;
}

// The text of about mb megabytes.
const std::string &TextOf(std::int64_t mb)
{
    static std::map<std::int64_t, std::string> texts;
    std::string &text = texts[mb];
    if (text.empty())
        text = MakeText(std::size_t(mb) << 20);
    return text;
}

const std::string &BigText()
{
    return TextOf(std::int64_t(TextBytes >> 20));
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
    const std::string &text = TextOf(state.range(0));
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

// A shown view holding the text of mb megabytes, the caret in its middle.
GTextView &EditView(std::int64_t mb)
{
    static std::map<std::int64_t, GTextView *> views;
    GTextView *&view = views[mb];
    if (!view)
    {
        App();
        view = new GTextView(102, 0, 0, 600, 800, 0, 0, nullptr);
        view->Name(TextOf(mb).c_str());
        view->Handle()->show();
        QApplication::processEvents();
    }
    view->MoveCaret(view->GetLength() / 2, false, false);
    QApplication::processEvents();
    return *view;
}

// A key press and release as Qt delivers them, then the repaint they asked for.
void PressKey(GTextView &view, int key, Qt::KeyboardModifiers mods, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(view.Handle(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(view.Handle(), &release);
    QApplication::processEvents();
}

// One key, pressed again and again in the middle of the text.
void PressRepeatedly(benchmark::State &state, int key, const char *text)
{
    GTextView &view = EditView(state.range(0));
    for (auto _ : state)
        PressKey(view, key, Qt::NoModifier, text);
}

void Paste(benchmark::State &state)
{
    GTextView &view = EditView(state.range(0));
    const std::string piece = MakeText(100u << 10);
    QApplication::clipboard()->setText(QString::fromStdString(piece));
    for (auto _ : state)
    {
        PressKey(view, Qt::Key_V, Qt::ControlModifier, "\x16");
        state.PauseTiming();
        view.DeleteAt(view.GetCaret() - int(piece.size()), int(piece.size()));
        view.MoveCaret(view.GetLength() / 2, false, false);
        QApplication::processEvents();
        state.ResumeTiming();
    }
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
BENCHMARK(CountNewlines)->Arg(1)->Arg(10) TEXTVIEW_OPTIONS;
BENCHMARK(SetText) TEXTVIEW_OPTIONS;
BENCHMARK(Paint)->Arg(0)->Arg(50)->Arg(99) TEXTVIEW_OPTIONS;
#define EDIT_OPTIONS ->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
BENCHMARK(Paste) EDIT_OPTIONS->Iterations(20)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    // No display is needed: the view paints onto a memory surface.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    const struct
    {
        const char *name;
        int key;
        const char *text;
    } keys[] = {{"Type", Qt::Key_X, "x"}, {"Enter", Qt::Key_Return, "\r"}, {"Backspace", Qt::Key_Backspace, "\b"}};
    for (const auto &key : keys)
        benchmark::RegisterBenchmark(key.name, PressRepeatedly, key.key, key.text) EDIT_OPTIONS->ReportAggregatesOnly(true);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio("Name(10 MB) / newline count", "SetText", "CountNewlines/10");
    std::printf("Name(10 MB) takes %.0f ms processor, %.0f ms real (target well under 1000 ms)\n",
                reporter.Of("SetText").cpu, reporter.Of("SetText").real);
    reporter.PrintRatio("Paint at the middle / paint at the top (target about 1)", "Paint/50", "Paint/0");
    reporter.PrintRatio("Paint near the end / paint at the top (target about 1)", "Paint/99", "Paint/0");
    for (const char *edit : {"Type", "Enter", "Backspace", "Paste"})
    {
        for (const char *mb : {"1", "10"})
        {
            std::string name = std::string(edit) + "/" + mb;
            RatioReporter::Times t = reporter.Of(name);
            std::printf("%s in %s MB, key event to repainted view: %.2f ms real, %.2f ms processor "
                        "(%.2f frames of 16 ms; target under 1 in 1 MB)\n",
                        edit, mb, t.real, t.cpu, t.real / 16.0);
            reporter.PrintRatio(("  " + name + " / newline count").c_str(), name, std::string("CountNewlines/") + mb);
        }
    }
    benchmark::Shutdown();
    return 0;
}
