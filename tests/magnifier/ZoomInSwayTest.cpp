// The magnifier as a client of a real Wayland desktop, native and through
// XWayland: headless sway with the wlroots screen-cast portal, which sends the
// pointer drawn into the picture. The test starts the desktop
// (wayland-session.sh) and runs this program again inside it; the tests of
// SwayDesktop run only there.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include "ChildRun.h"
#include "WatchedZoom.h"
#include "app/ChildProcess.h"
#include "gui/GuiTestApp.h"
#include "magnifier/PortalScreenSource.h"
#include "magnifier/WaylandScreen.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr const char *InSway = "TARVEL_MAGNIFIER_IN_SWAY";
constexpr COLOUR Blue = Rgb24(0, 0, 255);  // the desktop's background

struct ZoomInSway : ::testing::TestWithParam<std::string>
{
};

TEST_P(ZoomInSway, PassesInAHeadlessSwaySession)
{
    if (std::getenv(InSway))
        GTEST_SKIP() << "already in the sway session";
#ifdef __SANITIZE_THREAD__
    // libwayland-client and the EGL loader lock in ways ThreadSanitizer cannot follow.
    GTEST_SKIP() << "the Wayland client libraries are not instrumented";
#endif
    for (const char *tool :
         {"/usr/bin/sway", "/usr/bin/grim", "/usr/libexec/xdg-desktop-portal-wlr", "/usr/bin/Xwayland"})
        if (access(tool, X_OK) != 0)
            GTEST_SKIP() << "no " << tool;
    // The X11 program gets the desktop's XWayland.
    const bool x11 = GetParam() == "XWayland";
    const std::string skipped = ExpectChildPasses(
        {std::string(TARVEL_SOURCE_DIR) + "/tests/magnifier/wayland-session.sh", ThisProgram(),
         std::string("--gtest_filter=SwayDesktop.") + GetParam()},
        {x11 ? "QT_QPA_PLATFORM=xcb" : "QT_QPA_PLATFORM=wayland", x11 ? "TARVEL_WL_XWAYLAND=1" : "TARVEL_WL_XWAYLAND=",
         std::string(InSway) + "=1"},
        "sway");
    if (!skipped.empty())
        GTEST_SKIP() << skipped;
}

INSTANTIATE_TEST_SUITE_P(Desktop, ZoomInSway,
                         ::testing::Values("EmbeddedPointer", "NoPortal", "XWayland"),
                         [](const ::testing::TestParamInfo<std::string> &info) { return info.param; });

bool Sway(const std::string &command)
{
    ChildProcess swaymsg;
    return swaymsg.Start({"swaymsg", command}) && swaymsg.Wait(10000) == 0;
}

// The desktop's pixel at (x, y) as grim, the desktop's own capture tool, sees it.
COLOUR ScreenPixel(int x, int y)
{
    const std::string ppm =
        RunAndRead({"grim", "-g", std::to_string(x) + "," + std::to_string(y) + " 1x1", "-t", "ppm", "-"});
    if (ppm.size() < 3)
        return Rgb24(255, 0, 255);
    const auto *rgb = reinterpret_cast<const unsigned char *>(ppm.data() + ppm.size() - 3);
    return Rgb24(rgb[0], rgb[1], rgb[2]);
}

template <typename F> bool PumpFor(F done, int ms)
{
    auto start = Clock::now();
    while (!done() && Clock::now() - start < std::chrono::milliseconds(ms))
        PumpEvents(20);
    return done();
}

COLOUR CentreSquare(const GMemDC &shown)
{
    return shown.Get24((shown.X() + 7) / 8 / 2 * 8 + 3, (shown.Y() + 7) / 8 / 2 * 8 + 3);
}

TEST(SwayDesktop, EmbeddedPointer)
{
    if (!std::getenv(InSway))
        GTEST_SKIP() << "runs in the session of ZoomInSway";
    TestApp();
    ASSERT_EQ(QGuiApplication::platformName(), "wayland");
    ASSERT_TRUE(Sway("seat seat0 cursor set 100 100"));
    // The real screen of this desktop, as the program makes it.
    ZoomWindow window(GRegion(0, 0, 200, 200));
    ASSERT_TRUE(window.Created);
    PortalScreenSource probe(WaylandScreen::Shared());

    // wlroots' portal cannot send the pointer's position: the view says so
    // and shows the desktop round the last point known.
    const std::string blue = ColourText(Blue) + " - ";
    PumpFor(
        [&] {
            return window.Label->Name().rfind("Rgb:", 0) == 0 ||
                   window.Label->Name() == PortalScreenSource::NotPermitted;
        },
        30000);
    if (window.Label->Name() == PortalScreenSource::NotPermitted)
    {
        // Some portals answer but cannot cast: the page must then say so, no
        // colour. xdg-desktop-portal-wlr 0.7.0 starts a cast only when
        // wlr-screencopy offers a DMA-BUF format as well as a wl_shm one
        // (it checks its own ScreenCast version, 4, where it meant
        // screencopy's); sway on the pixman renderer, without a render node
        // (/dev/dri), offers wl_shm XRGB8888 alone, whatever the output's
        // settings.
        EXPECT_NE(CentreSquare(window.Zoom->Last), Rgb24(255, 0, 255));
        GTEST_SKIP() << "this desktop's portal refused to cast (xdg-desktop-portal-wlr without a DMA-BUF format from "
                        "screencopy); the page said so";
    }
    ASSERT_EQ(window.Label->Name().rfind(blue, 0), 0u) << window.Label->Name();
    EXPECT_NE(window.Label->Name().find("pointer"), std::string::npos);
    int x = 0, y = 0;
    ASSERT_TRUE(probe.Pointer(x, y));
    EXPECT_EQ(ScreenPixel(x, y), Blue) << x << "," << y;
    EXPECT_EQ(CentreSquare(window.Zoom->Last), Blue);

    // The pointer, put on that point, shows in the view: it is in the picture.
    ASSERT_TRUE(Sway("seat seat0 cursor set " + std::to_string(x) + " " + std::to_string(y)));
    const bool pointerShows = PumpFor(
        [&] {
            window.Zoom->Invalidate(nullptr, false);
            PumpEvents(100);
            return CentreSquare(window.Zoom->Last) != Blue;
        },
        10000);
    EXPECT_TRUE(pointerShows);
}

TEST(SwayDesktop, NoPortal)
{
    if (!std::getenv(InSway))
        GTEST_SKIP() << "runs in the session of ZoomInSway";
    TestApp();
    const char *portal = std::getenv("TARVEL_PORTAL_PID");
    ASSERT_NE(portal, nullptr);
    ASSERT_EQ(kill(pid_t(std::atoi(portal)), SIGTERM), 0);
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    ASSERT_TRUE(PumpFor([&] { return !bus->isServiceRegistered("org.freedesktop.portal.Desktop").value(); }, 10000));

    ZoomWindow window(GRegion(0, 0, 200, 200));
    ASSERT_TRUE(window.Created);
    PumpFor([&] { return window.Label->Name() == PortalScreenSource::NotPermitted; }, 30000);
    EXPECT_EQ(window.Label->Name(), PortalScreenSource::NotPermitted);
    EXPECT_NE(CentreSquare(window.Zoom->Last), Rgb24(255, 0, 255));
}

// An X11 program on this desktop, through XWayland: it reads the screen through the portal too, since X11 would show
// it only X11 windows (here none) and the pointer only over them.
TEST(SwayDesktop, XWayland)
{
    if (!std::getenv(InSway))
        GTEST_SKIP() << "runs in the session of ZoomInSway";
    TestApp();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    ASSERT_FALSE(QGuiApplication::screens().isEmpty());
    EXPECT_EQ(QGuiApplication::primaryScreen()->name().left(8), "XWAYLAND");

    ZoomWindow window(GRegion(0, 0, 200, 200));
    ASSERT_TRUE(window.Created);
    const std::string blue = ColourText(Blue) + " - ";
    PumpFor(
        [&] {
            return window.Label->Name().rfind(blue, 0) == 0 ||
                   window.Label->Name() == PortalScreenSource::NotPermitted;
        },
        30000);
    // The desktop's colour from the portal, or words where this desktop's
    // portal cannot cast; never what X11 holds there.
    EXPECT_TRUE(window.Label->Name().rfind(blue, 0) == 0 ||
                window.Label->Name() == PortalScreenSource::NotPermitted)
        << window.Label->Name();
}
}  // namespace
