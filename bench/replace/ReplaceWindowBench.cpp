// A replacement as the user runs it, through the real main window on the
// offscreen platform (from the press of Start until the button is enabled
// again), against the same replacement by the engine alone and by sed -i over
// the same files. Rounds alternate, each on a fresh copy of the tree; prints
// the medians, their spread and the ratios window / engine and window / sed.
//
//   bench_replace_window [source tree] [work folder...]
// Defaults: /usr/include, and the work folders of WorkFolders.h.
#include "app/KestApp.h"
#include "app/Tarvel.h"

#include "Contenders.h"
#include "CopyTree.h"
#include "WorkFolders.h"

#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/GdcDevice.h"
#include "zul/gui/ResourceIds.h"

#include <QEventLoop>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int Rounds = 5;
// A run through the window that takes longer than this is counted as failed.
constexpr int RunLimitMs = 600000;
const char *const Word = "int";
const char *const NewWord = "INT";
const char *const Masks = "*.h";
// The targets: what the window adds to the engine's time, and the whole run
// through the window against sed.
constexpr double EngineTarget = 1.10;
constexpr double SedTarget = 1.0;

// Times one run on a fresh copy of the tree, its files written out first so
// that no contender pays for the copy's write-back.
double Seconds(const std::string &source, const std::string &tree, const std::function<bool()> &work, bool &ok)
{
    CopyTree(source, tree);
    sync();
    auto start = std::chrono::steady_clock::now();
    ok = work() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Presses Start on the page and runs the event loop until the run gives the
// button back.
bool Window(Tarvel &window, const std::string &tree)
{
    GTabPage *page = window.Replace->Page;
    GView *start = page ? page->FindControl(IDC_REPLACE_START) : nullptr;
    auto *button = start ? qobject_cast<QPushButton *>(start->Handle()) : nullptr;
    if (!button)
        return false;
    page->SetCtrlName(IDC_REPLACE_FOLDER, tree.c_str());
    page->SetCtrlName(IDC_REPLACE_FIND, Word);
    page->SetCtrlName(IDC_REPLACE_WITH, NewWord);
    page->SetCtrlName(IDC_REPLACE_MASKS, Masks);
    page->SetCtrlValue(IDC_REPLACE_BACKUP, 0);
    // The loop sleeps while nothing comes, as the program's does: a loop that
    // spins would take a processor from the run.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (button->isEnabled() && button->text() == "S&tart")
            loop.quit();
    });
    button->click();
    limit.start(RunLimitMs);
    check.start(1);
    loop.exec();
    return button->isEnabled() && button->text() == "S&tart";
}

struct Figure
{
    double median, low, high;
};

Figure Of(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

void Print(const char *what, const Figure &f)
{
    std::printf("  %-8s %8.3f s  (%.3f .. %.3f)\n", what, f.median, f.low, f.high);
}

// Rounds of the three contenders over copies of source in work; false when a
// run failed.
bool Compare(Tarvel &window, const std::string &source, const std::string &work)
{
    const std::string tree = work + "/tarvel-bench-window";
    CopyTree(source, tree);
    std::printf("%s: %zu files %s, medians of %d rounds (min .. max)\n", work.c_str(), ListedHeaders(tree).size(),
                Masks, Rounds);
    std::vector<double> engine, windowed, sed;
    bool ok = true;
    for (int round = 0; round < Rounds; ++round) {
        engine.push_back(Seconds(source, tree, [&] { Ours(tree, Word, NewWord); return true; }, ok));
        windowed.push_back(Seconds(source, tree, [&] { return Window(window, tree); }, ok));
        sed.push_back(Seconds(source, tree, [&] { return Sed(tree, Word, NewWord); }, ok));
    }
    const Figure e = Of(engine), w = Of(windowed), s = Of(sed);
    Print("engine", e);
    Print("window", w);
    Print("sed", s);
    std::printf("  ratio window / engine: %.2f (target at most %.2f)\n", w.median / e.median, EngineTarget);
    std::printf("  ratio window / sed: %.2f (target at most %.2f)%s\n\n", w.median / s.median, SedTarget,
                ok ? "" : "; a run did not end");
    fs::remove_all(tree);
    return ok;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string source = argc > 1 ? argv[1] : "/usr/include";
    std::vector<std::string> works(argv + std::min(argc, 2), argv + argc);
    std::unique_ptr<LoopExt4> loop;
    if (works.empty())
        works = DefaultWorkFolders(loop);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("LC_ALL", "C", 1);  // sed at its fastest
    const std::string settings = works.front() + "/tarvel-bench-window-settings.r";
    GdcDevice device;
    KestApp app(argc, argv);
    auto *window = new Tarvel(settings);
    window->Tabs->Value(PAGE_REPLACE);  // its controls are made when first shown
    bool ok = true;
    for (const std::string &work : works)
        ok = Compare(*window, source, work) && ok;
    delete window;
    fs::remove(settings);
    return ok ? 0 : 1;
}
