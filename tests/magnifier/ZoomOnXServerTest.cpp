// The magnifier on a real X server: a window of known colours, the pointer
// moved by xdotool, the watcher and the zoom view as the main window runs them.
//
// The test starts its own Xvfb and runs this program again on it (an
// application object picks its display once per process); the tests of
// ZoomOnDisplay run only in that second process.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

#include "ChildRun.h"
#include "FakeScreen.h"
#include "WatchedZoom.h"
#include "app/ChildProcess.h"
#include "app/XvfbServer.h"
#include "gui/GuiTestApp.h"
#include "magnifier/GZoom.h"
#include "magnifier/Watcher.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GText.h"
#include "zul/gui/GWindow.h"
#include "zul/gui/GdcDevice.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr const char *OnDisplay = "TARVEL_MAGNIFIER_ON_DISPLAY";

TEST(ZoomOnXServer, FollowsThePointerOnARealScreen)
{
    if (std::getenv(OnDisplay))
        GTEST_SKIP() << "already on the test display";
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        GTEST_SKIP() << "no Xvfb";
    XvfbServer server(640, 480);
    ASSERT_FALSE(server.Display().empty());
    ExpectChildPasses({ThisProgram(), "--gtest_filter=ZoomOnDisplay.*"},
                      {"DISPLAY=" + server.Display(), "QT_QPA_PLATFORM=xcb", std::string(OnDisplay) + "=1"}, "x");
}

// Where the window of known colours lies: desktop pixel (Left + x, Top + y)
// shows FakeScreen::Pattern(x, y).
constexpr int Left = 40, Top = 40, Width = 200, Height = 150;

std::unique_ptr<QLabel> ShowPattern()
{
    QImage image(Width, Height, QImage::Format_RGB32);
    for (int y = 0; y < Height; y++)
    {
        for (int x = 0; x < Width; x++)
        {
            COLOUR c = FakeScreen::Pattern(x, y);
            image.setPixel(x, y, qRgb(R24(c), G24(c), B24(c)));
        }
    }
    auto label = std::make_unique<QLabel>();
    label->setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    label->setPixmap(QPixmap::fromImage(image));
    label->setGeometry(Left, Top, Width, Height);
    label->show();
    return label;
}

bool MovePointer(int x, int y)
{
    ChildProcess xdotool;
    return xdotool.Start({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}) && xdotool.Wait(10000) == 0;
}

// Pumps events until done() or ms passed.
template <typename F> void PumpUntil(F done, int ms)
{
    auto start = Clock::now();
    while (!done() && Clock::now() - start < std::chrono::milliseconds(ms))
        PumpEvents(2);
}

TEST(ZoomOnDisplay, ShowsAndFollowsThePixelUnderThePointer)
{
    if (!std::getenv(OnDisplay))
        GTEST_SKIP() << "runs on the display of ZoomOnXServer";
    TestApp();
    GdcDevice device;
    std::unique_ptr<QLabel> pattern = ShowPattern();

    // The magnifier's window, away from the pattern, as page "Screen" holds it.
    ZoomWindow window(GRegion(400, 40, 400 + 160, 40 + 160));
    ASSERT_TRUE(window.Created);
    GText *label = window.Label;
    WatchedZoom *zoom = window.Zoom;
    PumpEvents(300);

    Watcher watcher([zoom] { zoom->Invalidate(nullptr, false); });
    ASSERT_TRUE(watcher.Run(true));
    PumpEvents(2 * Watcher::PeriodMs);  // it has seen where the pointer starts

    // Onto pattern pixel (50, 50).
    ASSERT_TRUE(MovePointer(Left + 50, Top + 50));
    const std::string expected = ColourText(FakeScreen::Pattern(50, 50));
    PumpUntil([&] { return label->Name() == expected; }, 3000);
    ASSERT_EQ(label->Name(), expected);
    const GMemDC &shown = zoom->Last;
    ASSERT_GT(shown.X(), 0);
    const int hw = (shown.X() + 7) / 8 / 2, hh = (shown.Y() + 7) / 8 / 2;
    // Inside the frame, and whole squares round it.
    for (int dy = -1; dy <= 1; dy++)
    {
        for (int dx = -1; dx <= 1; dx++)
        {
            const int x = (hw + dx) * 8 + 3, y = (hh + dy) * 8 + 3;
            EXPECT_EQ(shown.Get24(x, y), FakeScreen::Pattern(50 + dx, 50 + dy)) << dx << "," << dy;
        }
    }
    EXPECT_EQ(shown.Get24(hw * 8 - 1, hh * 8 - 1), Rgb24(255, 0, 0));

    // One pixel to the right: the watcher asks for a repaint, which comes.
    PumpEvents(200);
    int paints = zoom->Paints;
    ASSERT_TRUE(MovePointer(Left + 51, Top + 50));
    PumpUntil([&] { return zoom->Paints > paints; }, 10000);
    EXPECT_GT(zoom->Paints, paints);
    PumpEvents(50);
    EXPECT_EQ(label->Name(), ColourText(FakeScreen::Pattern(51, 50)));
    EXPECT_EQ(zoom->Last.Get24(hw * 8 + 3, hh * 8 + 3), FakeScreen::Pattern(51, 50));

    // At rest, with no pulse: no repaint.
    PumpEvents(200);
    paints = zoom->Paints;
    PumpEvents(1000);
    EXPECT_EQ(zoom->Paints, paints);

    watcher.Terminate();
}
}  // namespace
