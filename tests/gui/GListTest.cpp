// The list: rows from a worker arrive in batches, in order, with the last
// selection and scroll applied, and per-row clicks reach the rows.
#include <atomic>
#include <string>
#include <thread>

#include <QEvent>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include "GuiTestApp.h"
#include "zul/core/GThread.h"
#include "zul/gui/GList.h"
#include "zul/gui/GListItem.h"
#include "zul/gui/GWindow.h"

namespace
{
// Counts the paints of the list's rows.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        // QTreeView paints its rows on the viewport, so the filter is installed there. The base
        // class returns false, which lets the paint go ahead after it is counted.
        if (e->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, e);
    }
};

// The counter belongs to the test and is only pointed to, so it must be there whenever the row is
// clicked.
class ClickedItem : public GListItem
{
public:
    explicit ClickedItem(std::atomic<int> *doubleClicks) : doubleClicks_(doubleClicks) {}
    void OnMouseClick(GMouse &m) override
    {
        if (m.Double() && m.Left())
            ++*doubleClicks_;
    }

private:
    std::atomic<int> *doubleClicks_;
};

// Appends rows the way the file search does: insert, clear the selection,
// scroll to the new row and select it.
class RowWriter : public GThread
{
public:
    RowWriter(GList *list, int rows) : list_(list), rows_(rows) {}
    // The worker must have ended before the members it reads are destroyed and before the object
    // stops being a RowWriter, so the stop belongs in this destructor and not only in the base
    // class.
    ~RowWriter() override { Terminate(); }

protected:
    int Main() override
    {
        for (int i = 0; i < rows_ && !StopRequested(); ++i)
        {
            // Both texts are set while the row is still known to this thread alone. Insert then
            // hands it to the list, and the later calls on it come from a worker, not the user
            // interface thread.
            auto *row = new GListItem;
            row->SetText(("file" + std::to_string(i)).c_str(), 0);
            row->SetText("/some/folder", 1);
            list_->Insert(row, -1, true);
            // The old selection is cleared before the new row is selected. The other way round
            // nothing would stay selected, and without the clearing earlier rows could.
            list_->Select(nullptr);
            row->ScrollTo();
            row->Select(true);
        }
        return 0;
    }

private:
    GList *list_;
    int rows_;
};

struct ListWindow
{
    GWindow window;
    GList *list = new GList(8, 0, 0, 300, 200);

    ListWindow()
    {
        list->AddColumn("Name", 100);
        list->AddColumn("Dir", 150);
        list->AddColumn("Size", 50);
        window.SetPos(GRegion(0, 0, 320, 240));
        list->Attach(&window);
        window.Create();
        PumpEvents(10);
    }

    // Gives null if the list's handle is not a tree view. The tests use it after the constructor
    // has created the window.
    QTreeView *Tree() { return qobject_cast<QTreeView *>(list->Handle()); }
};
}  // namespace

TEST(GList, HundredThousandRowsFromAWorkerArriveInBatches)
{
    TestApp();
    ListWindow w;
    PaintCounter counter;
    w.Tree()->viewport()->installEventFilter(&counter);
    constexpr int Rows = 100000;
    RowWriter writer(w.list, Rows);
    writer.Run(true);
    int passes = 0;
    // The worker's exit does not mean that its rows are in the list, since they are carried over
    // in batches while events are handled. The loop therefore waits for both.
    while (!writer.IsExited() || w.list->Length() < Rows)
    {
        PumpEvents(5);
        // Turns a lost batch into a failure, where the loop would otherwise run for good.
        ASSERT_LT(++passes, 20000) << "rows stopped arriving";
    }
    writer.Terminate();
    ASSERT_EQ(w.list->Length(), Rows);
    EXPECT_STREQ(w.list->ItemAt(0)->GetText(0), "file0");
    EXPECT_STREQ(w.list->ItemAt(Rows - 1)->GetText(0), "file99999");
    // Only the newest row is selected, and it is in view.
    GListItem *last = w.list->ItemAt(Rows - 1);
    EXPECT_EQ(w.list->GetSelected(), last);
    EXPECT_TRUE(last->Select());
    EXPECT_FALSE(w.list->ItemAt(Rows - 2)->Select());
    QModelIndex lastIndex = w.Tree()->model()->index(Rows - 1, 0);
    // Intersecting is enough, so a last row that is only partly visible also counts as scrolled
    // to.
    EXPECT_TRUE(w.Tree()->viewport()->rect().intersects(w.Tree()->visualRect(lastIndex)));
    // Far fewer repaints than rows: the user interface was never busy per row.
    EXPECT_LT(counter.paints, Rows / 50);
}

TEST(GList, EmptyDropsRowsStillQueuedByAWorker)
{
    TestApp();
    ListWindow w;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            w.list->Insert(new GListItem, -1, true);
    });
    worker.join();  // queued, not yet carried out
    w.list->Empty();
    // Lets whatever the worker had scheduled run. It must find nothing to insert, as Empty has to
    // drop the waiting rows along with those in the list.
    PumpEvents(60);
    EXPECT_EQ(w.list->Length(), 0);
}

TEST(GList, RowsFromAWorkerAfterAnEmptyStillArrive)
{
    TestApp();
    ListWindow w;
    std::thread first([&] { w.list->Insert(new GListItem, -1, true); });
    first.join();
    w.list->Empty();  // takes the queued row before its flush comes
    // The flush scheduled for the first row may run here with nothing left to do. It must still
    // leave the list able to schedule another for the second row.
    PumpEvents(60);
    std::thread second([&] { w.list->Insert(new GListItem, -1, true); });
    second.join();
    PumpEvents(60);
    // Asks the Qt model and not Length, so the row has to have reached what the view shows.
    EXPECT_EQ(w.Tree()->model()->rowCount(), 1);
}

TEST(GList, InsertAtPositionAndRemove)
{
    TestApp();
    ListWindow w;
    auto *a = new GListItem;
    auto *b = new GListItem;
    auto *c = new GListItem;
    a->SetText("a");
    b->SetText("b");
    c->SetText("c");
    EXPECT_TRUE(w.list->Insert(a));
    EXPECT_TRUE(w.list->Insert(c));
    // Position 1 pushes c back, so the order becomes a, b, c.
    EXPECT_TRUE(w.list->Insert(b, 1));
    EXPECT_FALSE(w.list->Insert(b));  // already in the list
    EXPECT_FALSE(w.list->Insert(nullptr));
    ASSERT_EQ(w.list->Length(), 3);
    EXPECT_STREQ(w.list->ItemAt(1)->GetText(0), "b");
    EXPECT_EQ(b->GetList(), w.list);
    EXPECT_TRUE(w.list->Remove(b));
    EXPECT_EQ(b->GetList(), nullptr);
    EXPECT_EQ(w.list->Length(), 2);
    // After Remove the row has no list and is the caller's to delete. c is deleted while still in
    // the list, so its destructor has to take it out and leave only a.
    delete b;
    delete c;  // a row deleted by its owner leaves the list
    EXPECT_EQ(w.list->Length(), 1);
    EXPECT_EQ(w.list->GetSelected(), nullptr);
}

TEST(GList, DoubleClickReachesTheRow)
{
    TestApp();
    ListWindow w;
    std::atomic<int> doubleClicks{0};
    auto *row = new ClickedItem(&doubleClicks);
    row->SetText("name", 0);
    row->SetText("/tmp", 1);
    w.list->Insert(row);
    PumpEvents(10);
    // The click lands in the second column, so it shows that the row is reached from cells other
    // than the first.
    QRect r = w.Tree()->visualRect(w.Tree()->model()->index(0, 1));
    // A single click comes first and must not be counted: only a double click with the left button
    // raises the counter.
    QTest::mouseClick(w.Tree()->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(w.Tree()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(w.list->GetSelected(), row);
    EXPECT_STREQ(row->GetText(1), "/tmp");
}

TEST(GList, TextChangedAfterInsertShows)
{
    TestApp();
    ListWindow w;
    auto *row = new GListItem;
    w.list->Insert(row);
    std::thread worker([row] { row->SetText("12 KB", 2); });
    // The text is complete before events are handled, so the model has to pick up a change made by
    // another thread after the row was inserted.
    worker.join();
    PumpEvents(60);
    EXPECT_EQ(w.Tree()->model()->index(0, 2).data().toString(), "12 KB");
}
