// How responsive the window stays while a dropped file is examined: the
// longest gap between ticks of a 5 ms timer on the user interface thread,
// while a 4 GB sparse x.mpg is examined, against as long with nothing to do.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "inspector/FileExaminer.h"
#include "inspector/GPreview.h"
#include "zul/gui/GView.h"

namespace
{
// The longest gap between timer ticks, in ms, over `ms` of event handling;
// busy() is polled too, and ends the run early once false.
double LongestGap(int ms, FileExaminer *examiner)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, clock.nsecsElapsed() - last);
        last = clock.nsecsElapsed();
    });
    tick.start(5);
    last = clock.nsecsElapsed();
    while (clock.elapsed() < ms && (!examiner || examiner->Busy()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return longest / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tarvel-drop-" + std::to_string(getpid()) + "-x.mpg")).string();
    std::ofstream(path).close();
    std::filesystem::resize_file(path, std::uintmax_t(4) << 30);

    GPreview preview;
    GView text;
    // Each examination is followed by as long a time of doing nothing: the
    // machine's own stalls show in both, ours only in the first.
    std::vector<double> idle, busy;
    for (int run = 0; run < 5; ++run)
    {
        FileExaminer examiner(&text, &preview);
        QElapsedTimer took;
        took.start();
        examiner.Examine(path);
        const double dropReturned = took.nsecsElapsed() / 1e6;
        busy.push_back(LongestGap(600'000, &examiner));
        const qint64 examining = took.elapsed();
        idle.push_back(LongestGap(int(examining), nullptr));
        std::printf("run %d: drop returned after %.2f ms; longest gap between 5 ms ticks: examining 4 GB %.1f ms, "
                    "idle as long %.1f ms; examination took %.1f s\n",
                    run, dropReturned, busy.back(), idle.back(), examining / 1000.0);
        std::fflush(stdout);
    }
    std::printf("median longest gap: examining %.1f ms, idle %.1f ms (target: examining under 50 ms)\n",
                Median(busy), Median(idle));
    std::filesystem::remove(path);
    return 0;
}
