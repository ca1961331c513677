// Top-level windows: position round trip, closing runs the destructor,
// Exit ends the loop after the windows are gone, dropped files, pulse.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include "GuiTestApp.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GWin32Class.h"
#include "zul/gui/GWindow.h"

namespace
{
// Reports its own destruction through a pointer, because the window may already be deleted when
// the test looks. The flag it points to must outlive the window; null means no report.
class RecordingWindow : public GWindow
{
public:
    explicit RecordingWindow(bool *destroyed = nullptr) : destroyed_(destroyed) {}
    ~RecordingWindow() override
    {
        if (destroyed_)
            *destroyed_ = true;
    }
    std::vector<std::string> dropped;
    int pulses = 0;
    int posChanges = 0;
    void OnFilesDropped(const std::vector<std::string> &files) override { dropped = files; }
    void OnPulse() override { ++pulses; }
    void OnPosChange() override
    {
        GWindow::OnPosChange();
        ++posChanges;
    }

private:
    bool *destroyed_;
};

// Both events are sent synchronously, so whatever the window does with the files is done on
// return. The drop is sent whether or not the enter was accepted, and data must outlive both.
void Drop(QWidget *target, const QList<QUrl> &urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}
}  // namespace

TEST(GWindow, PositionComesBackAsItWasSet)
{
    TestApp();
    GWindow w;
    w.SetPos(GRegion(10, 20, 310, 270));
    EXPECT_EQ(w.GetPos(), GRegion(10, 20, 310, 270));
    w.Create();
    PumpEvents(10);
    EXPECT_EQ(w.GetPos(), GRegion(10, 20, 310, 270));
    // A window's size is the difference of its corners: 310 - 10 = 300 wide and 270 - 20 = 250
    // high.
    EXPECT_EQ(w.Handle()->width(), 300);
    EXPECT_EQ(w.Handle()->height(), 250);
}

TEST(GWindow, TitleAndClassIcon)
{
    TestApp();
    GWin32Class cls("TestClass");
    QPixmap pixels(16, 16);
    pixels.fill(Qt::red);
    cls.Icon = QIcon(pixels);
    ASSERT_TRUE(cls.Create());
    EXPECT_EQ(GWin32Class::Find("TestClass"), &cls);
    // Declared after cls, so it is destroyed first and the class outlives the window made from it.
    GWindow w;
    w.Name("Tarvel");
    ASSERT_TRUE(w.Create("TestClass"));
    EXPECT_EQ(w.Name(), "Tarvel");
    EXPECT_EQ(w.Handle()->windowTitle(), "Tarvel");
    EXPECT_FALSE(w.Handle()->windowIcon().isNull());
}

TEST(GWindow, ClosingDeletesTheWindowBeforeTheLoopGoesOn)
{
    TestApp();
    bool destroyed = false;
    // Must be on the heap: closing deletes it. After close() only the flag may be read, not w.
    auto *w = new RecordingWindow(&destroyed);
    w->Create();
    PumpEvents(5);
    w->Handle()->close();
    PumpEvents(5);
    EXPECT_TRUE(destroyed);
}

TEST(GWindow, ExitDeletesTheWindowsAndEndsTheLoop)
{
    TestApp();
    bool destroyed = false;
    auto *w = new RecordingWindow(&destroyed);
    w->Create();
    // From inside the loop, as a menu command would.
    QTimer::singleShot(10, [] { GApp::TheApp->Exit(0); });
    // Blocks until Exit ends the loop, so the timer has to be queued beforehand.
    GApp::TheApp->Run(true);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(GWindow::Windows().empty());
}

TEST(GWindow, DroppedLocalFilesReachOnFilesDroppedOfADropTarget)
{
    TestApp();
    RecordingWindow w;
    w.Create();
    Drop(w.Handle(), {QUrl::fromLocalFile("/tmp/a.gif")});
    EXPECT_TRUE(w.dropped.empty());  // not a drop target yet
    w.DropTarget(true);
    Drop(w.Handle(), {QUrl::fromLocalFile("/tmp/a.gif"), QUrl("http://example.com/x"),
                      QUrl::fromLocalFile("/tmp/folder")});
    // The web address is dropped from the list because it is not a local file; the two local paths
    // keep their order.
    EXPECT_EQ(w.dropped, (std::vector<std::string>{"/tmp/a.gif", "/tmp/folder"}));
}

TEST(GWindow, CommandLineFilesGoToTheMainWindow)
{
    TestApp();
    RecordingWindow w;
    GApp::TheApp->OnCmdLine({"/definitely/not/there", TARVEL_TEST_DATA});
    // Only the path that exists is passed on, so two arguments give one entry.
    ASSERT_EQ(w.dropped.size(), 1u);
    EXPECT_EQ(w.dropped[0], TARVEL_TEST_DATA);
}

TEST(GWindow, PulseComesUntilStopped)
{
    TestApp();
    RecordingWindow w;
    w.SetPulse(10);
    PumpEvents(200);
    // At 10 ms, 200 ms leaves room for about 20 pulses; asking for just three tolerates a slow
    // machine.
    EXPECT_GT(w.pulses, 2);
    w.SetPulse(-1);
    // Counted after stopping, with no events handled in between; a timer still running would add
    // about six in the next 60 ms.
    int seen = w.pulses;
    PumpEvents(60);
    EXPECT_EQ(w.pulses, seen);
}

TEST(GWindow, MoveOnScreenBringsAWindowBack)
{
    TestApp();
    GWindow w;
    w.SetPos(GRegion(-5000, -5000, -4700, -4700));
    w.MoveOnScreen();
    QRect screen = QApplication::primaryScreen()->availableGeometry();
    GRegion p = w.GetPos();
    // Only the top left corner has to be on the screen; the rest of the window is not checked.
    EXPECT_TRUE(screen.contains(QPoint(p.x1, p.y1)));
    // One already on the screen stays.
    w.SetPos(GRegion(screen.x() + 10, screen.y() + 20, screen.x() + 110, screen.y() + 120));
    w.MoveOnScreen();
    EXPECT_EQ(w.GetPos(), GRegion(screen.x() + 10, screen.y() + 20, screen.x() + 110, screen.y() + 120));
}

TEST(GWindow, AlwaysOnTopKeepsThePosition)
{
    TestApp();
    GWindow w;
    w.SetPos(GRegion(30, 40, 330, 340));
    w.Create();
    w.SetAlwaysOnTop(true);
    EXPECT_TRUE(w.GetAlwaysOnTop());
    // Qt hides a widget when its window flags change, so a window left hidden by the switch would
    // fail here.
    EXPECT_TRUE(w.Handle()->isVisible());
    EXPECT_EQ(w.GetPos(), GRegion(30, 40, 330, 340));
    w.SetAlwaysOnTop(false);
    EXPECT_FALSE(w.GetAlwaysOnTop());
}
