/*
 * Drives the event loop by hand on the calling thread, in slices of up to 10 ms, around one shared
 * GApp.
 */
#include "GuiTestApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "zul/gui/GApp.h"

GApp *TestApp()
{
    static int argc = 1;
    static char name[] = "test_gui";
    static char *argv[] = {name, nullptr};
    static GApp *app = new GApp(argc, argv);  // lives until the process ends
    return app;
}

void PumpEvents(int ms)
{
    QElapsedTimer timer;
    timer.start();
    // Runs at least once, so 0 ms still handles waiting events.
    do
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (timer.elapsed() < ms);
}

bool PumpUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}
