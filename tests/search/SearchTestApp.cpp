/*
 * Gives the tests one application, made on first call, and pumps its events on the calling thread
 * until a condition holds or the time is up.
 */
#include "search/SearchTestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "zul/gui/GApp.h"

GApp *SearchTestApp()
{
    // Static, since Qt needs argc and argv to stay valid as long as the application.
    static int argc = 1;
    static char name[] = "test_search";
    static char *argv[] = {name, nullptr};
    static GApp *app = new GApp(argc, argv);  // lives until the process ends
    return app;
}

bool PumpUntil(const std::function<bool()> &ready, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!ready())
    {
        if (timer.elapsed() > timeoutMs)
            return ready();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void PumpFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (timer.elapsed() < ms);
}
