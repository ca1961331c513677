// 100,000 matching rows reaching the result list from the worker while the
// user interface runs: the longest gap between ticks of a 5 ms timer on the
// user interface thread (target: no stall over 50 ms), against the longest
// gap of the same timer with no search running (the reference), the time
// until every row is in the list, and the memory each row costs.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include <QCoreApplication>
#include <QTimer>

#include "BenchTree.h"
#include "search/GSearchThread.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GList.h"
#include "zul/gui/GWindow.h"

namespace
{

constexpr int Rows = 100000;

long ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Runs the event loop until done() or a minute has passed; the longest gap
// between ticks of a 5 ms timer.
double LongestGap(const std::function<bool()> &done)
{
    double last = NowMs(), longest = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        double now = NowMs();
        longest = std::max(longest, now - last);
        last = now;
    });
    timer.start(5);
    double start = NowMs();
    while (!done() && NowMs() - start < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return longest;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    GApp app(argc, argv);
    BenchTree tree(1000, Rows);
    GWindow window;
    window.Create();
    auto *list = new GList(8, 0, 0, 600, 400);
    list->Attach(&window);
    for (const char *column : {"Name", "Dir", "Size"})
        list->AddColumn(column, 150);

    double idle = LongestGap([start = NowMs()] { return NowMs() - start > 1000; });

    long before = ResidentBytes();
    SearchOptions options;
    options.LocalRoots = {tree.Path()};
    double start = NowMs();
    // "file-*" matches the files only, one row each.
    auto worker = std::make_unique<GSearchThread>("file-*", list, nullptr, SEARCH_LOCAL, options);
    double gap = LongestGap([&] { return worker->IsExited() && list->Length() >= Rows; });
    double elapsed = NowMs() - start;
    int rows = list->Length();
    GSearchThread::Stop(std::move(worker));
    long after = ResidentBytes();

    std::printf("rows %d in %.0f ms; longest user interface gap %.1f ms (idle reference %.1f ms, target 50)\n",
                rows, elapsed, gap, idle);
    std::printf("memory per row %.0f bytes (resident growth over %d rows)\n", double(after - before) / rows, rows);
    return rows == Rows ? 0 : 1;
}
