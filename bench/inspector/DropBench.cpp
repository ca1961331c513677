// How responsive the window stays while a dropped file is examined: the
// longest gap between ticks of a 5 ms timer on the user interface thread,
// while a 4 GB sparse x.mpg is examined, against the same with nothing to do.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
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
    for (int run = 0; run < 3; ++run)
    {
        const double idle = LongestGap(2000, nullptr);
        FileExaminer examiner(&text, &preview);
        QElapsedTimer took;
        took.start();
        examiner.Examine(path);
        const double dropReturned = took.nsecsElapsed() / 1e6;
        const double busy = LongestGap(600'000, &examiner);
        std::printf("run %d: drop returned after %.2f ms; longest gap between 5 ms ticks: idle %.1f ms, "
                    "examining 4 GB %.1f ms (ratio %.2f); examination took %.1f s\n",
                    run, dropReturned, idle, busy, busy / idle, took.elapsed() / 1000.0);
        std::fflush(stdout);
    }
    std::filesystem::remove(path);
    return 0;
}
