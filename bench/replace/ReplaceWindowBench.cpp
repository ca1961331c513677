// A replacement as the user runs it, through the real main window on the
// offscreen platform (from the press of Start until the button is enabled
// again), against the same replacement by the engine alone over the same
// files. Rounds alternate, each on a fresh copy of the tree; prints the
// medians, their spread and the ratio window / engine.
//
//   bench_replace_window [source tree] [work folder]
// Defaults: /usr/include and /dev/shm (tmpfs), so that the disk does not hide
// what the window costs.
#include "app/KestApp.h"
#include "app/Tarvel.h"

#include "replace/FileReplacer.h"
#include "replace/ReplaceFiles.h"

#include "CopyTree.h"

#include "zul/gui/GTabPage.h"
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
// The target: what the window adds to the engine's time.
constexpr double Target = 1.10;

double Seconds(const std::function<bool()> &work, bool &ok)
{
    auto start = std::chrono::steady_clock::now();
    ok = work() && ok;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The worker's work without a window: list, then process every file.
bool Engine(const std::string &tree)
{
    UniqueFd root(OpenFolder(tree));
    FolderCursor folders(root.Get());
    FileReplacer replacer({Word, NewWord, true, true}, false, "");
    for (const ListedFile &file : ListFilesToReplace(tree, {Masks}, nullptr).Files)
        replacer.Process(folders.Open(file.Folder), file.Name, &file.Id, file.Path);
    return true;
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

}  // namespace

int main(int argc, char **argv)
{
    const std::string source = argc > 1 ? argv[1] : "/usr/include";
    const std::string work = (argc > 2 ? argv[2] : "/dev/shm") + std::string("/tarvel-bench-window");
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string settings = work + "-settings.r";
    GdcDevice device;
    KestApp app(argc, argv);
    auto *window = new Tarvel(settings);

    CopyTree(source, work);
    const std::size_t files = ListFilesToReplace(work, {Masks}, nullptr).Files.size();
    std::printf("%s: %zu files %s, medians of %d rounds (min .. max)\n", work.c_str(), files, Masks, Rounds);
    std::vector<double> engine, windowed;
    bool ok = true;
    for (int round = 0; round < Rounds; ++round) {
        CopyTree(source, work);
        engine.push_back(Seconds([&] { return Engine(work); }, ok));
        CopyTree(source, work);
        windowed.push_back(Seconds([&] { return Window(*window, work); }, ok));
    }
    const Figure e = Of(engine), w = Of(windowed);
    Print("engine", e);
    Print("window", w);
    const double ratio = w.median / e.median;
    std::printf("  ratio window / engine: %.2f (target at most %.2f)%s\n", ratio, Target,
                ok ? "" : "; a run through the window did not end");
    delete window;
    fs::remove_all(work);
    fs::remove(settings);
    return ok && ratio <= Target ? 0 : 1;
}
