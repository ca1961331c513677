#include "app/KestApp.h"
#include "app/Tarvel.h"

#include "zul/gui/GdcDevice.h"

#include <QGuiApplication>

int main(int argc, char **argv)
{
    GdcDevice device;  // outlives the application object, as the views expect
    KestApp app(argc, argv);
    QGuiApplication::setDesktopFileName("tarvel");  // ties the window to tarvel.desktop
    new Tarvel;  // closing the window, or E&xit, deletes it and so saves the settings
    app.OnCmdLine(app.Arguments());
    app.Run(true);
    return 0;
}
