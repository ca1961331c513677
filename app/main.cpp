#include "app/KestApp.h"
#include "app/Tarvel.h"

#include "replace/GSearchReplace.h"
#include "zul/gui/GdcDevice.h"

#include "zul/core/GThread.h"

#include <QGuiApplication>

#include <sys/resource.h>

#include <cstdlib>

namespace
{
// How long an ended run waits for workers left to finish on their own.
constexpr int WorkersGraceMs = 2000;

// Folder walks keep one descriptor a level open: the usual soft limit of
// 1024 would stop them in deep trees long before the hard limit does.
void RaiseDescriptorLimit()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max)
    {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}
}  // namespace

int main(int argc, char **argv)
{
    RaiseDescriptorLimit();
    {
        GdcDevice device;  // outlives the application object, as the views expect
        KestApp app(argc, argv);
        QGuiApplication::setDesktopFileName("tarvel");  // ties the window to tarvel.desktop
        new Tarvel;  // closing the window, or E&xit, deletes it and so saves the settings
        app.OnCmdLine(app.Arguments());
        app.Run(true);
    }
    // A replacement still writing a file (the window asked it to stop when
    // it went) is waited for, however long it takes: ending it would leave
    // the file half written. A worker still busy otherwise (a network open, a large
    // image) would run into the static objects that a normal exit destroys;
    // the settings are written by now, so leave without destroying them.
    GSearchReplace::WaitForWrites();
    if (!GThread::WaitForAllBodies(WorkersGraceMs))
        std::_Exit(0);
    return 0;
}
