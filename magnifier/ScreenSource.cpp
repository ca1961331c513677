#include "magnifier/ScreenSource.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>

#include "magnifier/PortalScreenSource.h"
#include "magnifier/QtScreenSource.h"

ScreenPath ChooseScreenPath(const std::string &platform, const std::vector<std::string> &screenNames)
{
    if (platform.rfind("wayland", 0) == 0)
        return ScreenPath::Portal;
    // XWayland, the X server of a Wayland desktop, names each output it
    // shows "XWAYLAND<n>". Its X11 programs read only X11 windows and see the
    // pointer only over them. The environment (WAYLAND_DISPLAY,
    // XDG_SESSION_TYPE) would tell of the session the program started in, not
    // of the X server it talks to: an Xvfb, Xephyr or forwarded display
    // started from a Wayland session inherits it and is read directly.
    const bool xwayland = std::any_of(screenNames.begin(), screenNames.end(),
                                      [](const std::string &name) { return name.rfind("XWAYLAND", 0) == 0; });
    return platform == "xcb" && xwayland ? ScreenPath::Portal : ScreenPath::Direct;
}

std::unique_ptr<ScreenSource> MakeScreenSource()
{
    std::vector<std::string> names;
    for (const QScreen *screen : QGuiApplication::screens())
        names.push_back(screen->name().toStdString());
    if (ChooseScreenPath(QGuiApplication::platformName().toStdString(), names) == ScreenPath::Portal)
        return std::make_unique<PortalScreenSource>(WaylandScreen::Shared());
    return std::make_unique<QtScreenSource>();
}
