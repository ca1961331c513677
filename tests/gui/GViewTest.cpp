// Plain views: painting through a surface, events turned into the hooks,
// layout by Pour, notifications and scroll bars.
#include <thread>

#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "GuiTestApp.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GButton.h"
#include "zul/gui/GCombo.h"
#include "zul/gui/GLayout.h"
#include "zul/gui/GScrollBar.h"
#include "zul/gui/GSplitter.h"
#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/GText.h"
#include "zul/gui/GWindow.h"

namespace
{
// Paints itself in one colour and records what reached it.
class ProbeView : public GLayout
{
public:
    COLOUR colour = Rgb24(10, 200, 30);
    int paints = 0;
    int surfaceX = 0, surfaceY = 0;
    std::vector<GMouse> clicks;
    std::vector<GKey> keys;
    std::vector<double> wheel;
    std::vector<std::pair<int, int>> notes;  // control id, code

    void OnPaint(GSurface *s) override
    {
        ++paints;
        surfaceX = s->X();
        surfaceY = s->Y();
        s->Colour(colour, 24);
        s->Rectangle();
    }
    void OnMouseClick(GMouse &m) override { clicks.push_back(m); }
    bool OnKey(GKey &k) override
    {
        keys.push_back(k);
        return true;
    }
    void OnMouseWheel(double lines) override { wheel.push_back(lines); }
    int OnNotify(GView *ctrl, int flags) override
    {
        notes.emplace_back(ctrl->GetId(), flags);
        return 0;
    }
};

// Takes the largest free rectangle less a strip at the top, like the magnifier.
class PouringView : public GView
{
public:
    bool Pour(GComplexRegion &free) override
    {
        GRegion *r = FindLargest(free);
        if (!r)
            return false;
        r->y1 += 30;
        SetPos(*r);
        return true;
    }
};

class NotedWindow : public GWindow
{
public:
    std::vector<std::pair<int, int>> notes;
    int OnNotify(GView *ctrl, int flags) override
    {
        notes.emplace_back(ctrl->GetId(), flags);
        return 0;
    }
};
}  // namespace

TEST(GView, PaintShowsWhatOnPaintDrewOnAClientSizedSurface)
{
    TestApp();
    GWindow w;
    auto *v = new ProbeView;
    v->SetPos(GRegion(0, 0, 99, 49));
    v->Attach(&w);
    w.Create();
    PumpEvents(20);
    QImage shown = v->Handle()->grab().toImage();
    EXPECT_GT(v->paints, 0);
    EXPECT_EQ(v->surfaceX, 100);
    EXPECT_EQ(v->surfaceY, 50);
    EXPECT_EQ(QColor(shown.pixel(50, 25)), QColor(10, 200, 30));
}

TEST(GView, MouseAndKeysReachTheHooksWithTheirFlags)
{
    TestApp();
    GWindow w;
    auto *v = new ProbeView;
    v->SetPos(GRegion(0, 0, 99, 99));
    v->Attach(&w);
    w.Create();
    PumpEvents(10);
    QWidget *widget = v->Handle();
    QTest::mousePress(widget, Qt::LeftButton, Qt::ShiftModifier, QPoint(12, 34));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, QPoint(12, 34));
    QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    ASSERT_GE(v->clicks.size(), 3u);
    EXPECT_EQ(v->clicks[0].x, 12);
    EXPECT_EQ(v->clicks[0].y, 34);
    EXPECT_TRUE(v->clicks[0].Left() && v->clicks[0].Down() && v->clicks[0].Shift());
    EXPECT_TRUE(v->clicks[1].Left() && !v->clicks[1].Down());
    EXPECT_TRUE(v->clicks.back().Double() && v->clicks.back().Left());

    QTest::keyClick(widget, Qt::Key_Left);
    QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key_A, Qt::NoModifier, 10);
    std::vector<std::tuple<int, bool, bool, bool>> presses;  // code, char, ctrl, pressed
    for (const GKey &k : v->keys)
        presses.emplace_back(k.Code, k.CharEvent, k.Ctrl(), k.Pressed);
    auto has = [&](int code, bool isChar, bool ctrl) {
        return std::find(presses.begin(), presses.end(), std::tuple(code, isChar, ctrl, true)) != presses.end();
    };
    EXPECT_TRUE(has(GVK_LEFT, false, false));
    EXPECT_TRUE(has('C', false, true));
    EXPECT_TRUE(has('A', false, false));
    EXPECT_TRUE(has('a', true, false));
    EXPECT_FALSE(has(GVK_LEFT, true, false));  // arrows type nothing

    QWheelEvent wheel(QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    ASSERT_EQ(v->wheel.size(), 1u);
    EXPECT_EQ(v->wheel[0], 3.0);  // one notch towards the user: three lines down
}

TEST(GView, TabKeyGoesToAViewThatUsesIt)
{
    TestApp();
    GWindow w;
    auto *v = new ProbeView;
    v->Attach(&w);
    w.Create();
    v->Focus(true);
    QTest::keyClick(v->Handle(), Qt::Key_Tab);
    bool tabChar = false;
    for (const GKey &k : v->keys)
        tabChar = tabChar || (k.CharEvent && k.Code == '\t');
    EXPECT_TRUE(tabChar);
}

TEST(GView, PageLaysOutItsViewsByPour)
{
    TestApp();
    GWindow w;
    w.SetPos(GRegion(0, 0, 400, 300));
    auto *tabs = new GTabView(10);
    GTabPage *page = tabs->Append("Screen");
    auto *zoom = new PouringView;
    page->Append(zoom);
    page->Append(new GText(100, 4, 4, 500, 20, "Colour:"));
    tabs->Attach(&w);
    w.Create();
    PumpEvents(20);
    GRegion client = page->GetClient();
    EXPECT_EQ(tabs->GetPos(), w.GetClient());
    EXPECT_EQ(zoom->GetPos(), GRegion(0, 30, client.x2, client.y2));
    EXPECT_EQ(w.FindControl(100)->GetPos(), GRegion(4, 4, 503, 23));
    // Resizing pours again.
    w.SetPos(GRegion(0, 0, 600, 500));
    PumpEvents(20);
    EXPECT_EQ(zoom->GetPos().x2, page->GetClient().x2);
}

// A page's fill runs once, when the page is first shown, whichever way it
// comes to be shown; a page never shown is never filled.
TEST(GView, PageIsFilledWhenFirstShown)
{
    TestApp();
    GWindow w;
    auto *tabs = new GTabView(10);
    int fills[4] = {};
    for (int i = 0; i < 3; ++i)
        tabs->Append(("page " + std::to_string(i)).c_str(), -1, [&fills, i] { fills[i]++; });
    tabs->Value(2);
    tabs->Attach(&w);
    EXPECT_EQ(fills[2], 0) << "not while the window is not shown";
    w.Create();
    PumpEvents(10);
    EXPECT_EQ((std::vector<int>(fills, fills + 3)), (std::vector<int>{0, 0, 1}));

    qobject_cast<QTabWidget *>(tabs->Handle())->setCurrentIndex(0);  // as a user click does
    tabs->Value(2);
    tabs->Value(0);
    EXPECT_EQ((std::vector<int>(fills, fills + 3)), (std::vector<int>{1, 0, 1}));

    // Added to a shown tab control: filled once it is the current page.
    GTabPage *late = tabs->Append("late", -1, [&fills] { fills[3]++; });
    PumpEvents(10);
    EXPECT_EQ(fills[3], 0);
    tabs->Value(3);
    EXPECT_EQ(fills[3], 1);
    EXPECT_EQ(fills[1], 0);
    EXPECT_EQ(tabs->TabAt(3), late);

    // Going, the tabs delete their pages from the last, each making the one
    // before current: page 1 must not be filled on the way.
    tabs->Value(3);
    delete tabs;
    EXPECT_EQ(fills[1], 0);

    // The first page of a shown, empty tab control is shown, and filled, at once.
    auto *empty = new GTabView(11);
    empty->Attach(&w);
    int first = 0;
    empty->Append("first", -1, [&first] { first++; });
    EXPECT_EQ(first, 1);
}

TEST(GView, NotificationsBubbleUpToTheWindow)
{
    TestApp();
    NotedWindow w;
    auto *tabs = new GTabView(10);
    GTabPage *first = tabs->Append("one");
    tabs->Append("two");
    auto *button = new GButton(4, 0, 0, 80, 24, "Search");
    first->Append(button);
    tabs->Attach(&w);
    w.Create();
    PumpEvents(10);
    QTest::mouseClick(button->Handle(), Qt::LeftButton);
    tabs->Value(1);  // the program's choice: no notification
    qobject_cast<QTabWidget *>(tabs->Handle())->setCurrentIndex(0);  // as a user click does
    EXPECT_EQ(w.notes, (std::vector<std::pair<int, int>>{{4, 0}, {10, GTabView::PAGE_CHANGED}}));
    EXPECT_EQ(tabs->Value(), 0);
}

TEST(GView, ComboIndexAndEntries)
{
    TestApp();
    NotedWindow w;
    auto *combo = new GCombo(19, 0, 0, 100, 24);
    combo->Attach(&w);
    for (const char *unit : {"bytes", "KB", "MB", "GB"})
        EXPECT_TRUE(combo->Insert(unit));
    EXPECT_FALSE(combo->Insert("far", 10));
    EXPECT_EQ(combo->Length(), 4);
    combo->Index(2);
    EXPECT_EQ(combo->Index(), 2);
    EXPECT_EQ(combo->Name(), "MB");
    EXPECT_TRUE(w.notes.empty());  // setting the index is not the user's choice
}

TEST(GView, ScrollBarsShrinkTheClientAndNotifyOnUserMoves)
{
    TestApp();
    GWindow w;
    auto *v = new ProbeView;
    v->SetPos(GRegion(0, 0, 199, 99));
    v->Attach(&w);
    w.Create();
    EXPECT_EQ(v->X(), 200);
    ASSERT_TRUE(v->SetScrollBars(false, true));
    ASSERT_NE(v->GetVScroll(), nullptr);
    EXPECT_EQ(v->GetHScroll(), nullptr);
    EXPECT_LT(v->X(), 200);
    EXPECT_EQ(v->Y(), 100);
    GScrollBar *bar = v->GetVScroll();
    bar->SetId(1000);
    bar->SetLimits(0, 50);
    bar->SetPage(10);
    // The program may set any position up to the limit; the user reaches max - page + 1.
    bar->Value(50);
    EXPECT_EQ(bar->Pos(), 50);
    EXPECT_EQ(qobject_cast<QScrollBar *>(bar->Handle())->maximum(), 41);
    EXPECT_TRUE(v->notes.empty());
    qobject_cast<QScrollBar *>(bar->Handle())->setValue(7);
    EXPECT_EQ(bar->Pos(), 7);
    EXPECT_EQ(v->notes, (std::vector<std::pair<int, int>>{{1000, 0}}));
    v->SetScrollBars(false, false);
    EXPECT_EQ(v->GetVScroll(), nullptr);
    EXPECT_EQ(v->X(), 200);
}

TEST(GView, InvalidateFromAWorkerRepaintsOnTheUserInterfaceThread)
{
    TestApp();
    GWindow w;
    auto *v = new ProbeView;
    v->SetPos(GRegion(0, 0, 49, 49));
    v->Attach(&w);
    w.Create();
    PumpEvents(20);
    int before = v->paints;
    std::thread worker([v] {
        for (int i = 0; i < 1000; ++i)
            v->Invalidate(nullptr, false);
    });
    worker.join();
    PumpEvents(50);
    EXPECT_GT(v->paints, before);
    EXPECT_LT(v->paints, before + 10);  // a thousand requests, a few paints
}

TEST(GView, SplitterPlacesTwoViewsSideBySide)
{
    TestApp();
    GWindow w;
    w.SetPos(GRegion(0, 0, 600, 400));
    auto *split = new GSplitter;
    split->Sunken(false);
    split->Split(150);
    split->IsVertical(true);
    auto *a = new ProbeView;
    auto *b = new ProbeView;
    split->SetViewA(a, true);
    split->SetViewB(b, true);
    split->Attach(&w);
    w.Create();
    PumpEvents(20);
    EXPECT_TRUE(split->IsVertical());
    EXPECT_EQ(split->Split(), 150);
    EXPECT_EQ(a->GetPos().X(), 150);
    EXPECT_GT(b->GetPos().x1, a->GetPos().x2);
    EXPECT_EQ(split->GetPos(), w.GetClient());
    split->SetViewB(nullptr);  // the old view is deleted
    EXPECT_EQ(split->GetViewB(), nullptr);
}
