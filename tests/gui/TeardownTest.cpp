// Views and list rows that a worker made and wants gone once it is stopped:
// it hands them to the user interface thread, which deletes them whether it
// waited for the worker to stop or let it go, and nothing keeps a pointer to
// them.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GuiTestApp.h"
#include "zul/core/GThread.h"
#include "zul/gui/GList.h"
#include "zul/gui/GListItem.h"
#include "zul/gui/GUiThread.h"
#include "zul/gui/GWindow.h"

namespace
{
// Builds views and rows on its own thread, and has them deleted once asked to stop.
class Dismantler : public GThread
{
public:
    Dismantler(GWindow *window, GList *list, std::atomic<int> *stage) : window_(window), list_(list), stage_(stage) {}
    ~Dismantler() override { Terminate(); }

    static constexpr int Built = 1, Dismantled = 2;

protected:
    int Main() override
    {
        std::vector<GView *> views;
        for (int i = 0; i < 3; ++i)
        {
            views.push_back(new GView);
            views.back()->Attach(window_);
        }
        (new GView)->Attach(views.front());  // a child goes with its parent
        std::vector<GListItem *> rows;
        for (int i = 0; i < 50; ++i)
        {
            rows.push_back(new GListItem);
            rows.back()->SetText(("row " + std::to_string(i)).c_str());
            list_->Insert(rows.back());
        }
        *stage_ = Built;
        while (!WaitForStop(60'000))
        {
        }
        // Window objects go on the user interface thread, which never waits for this.
        GUiThread::Post([rows, views, stage = stage_] {
            for (GListItem *row : rows)
                delete row;
            for (GView *view : views)
                delete view;
            *stage = Dismantled;
        });
        return 0;
    }

private:
    GWindow *window_;
    GList *list_;
    std::atomic<int> *stage_;
};

struct TeardownFixture : ::testing::Test
{
    TeardownFixture()
    {
        window.SetPos(GRegion(0, 0, 320, 240));
        list->AddColumn("Name", 100);
        list->Attach(&window);
        window.Create();
    }

    // Only the list is left in the window, and the list is empty; painting
    // it touches no row that went.
    void ExpectNothingLeft()
    {
        EXPECT_EQ(window.Children(), std::vector<GView *>{list});
        EXPECT_EQ(list->Length(), 0);
        list->Invalidate(nullptr, true);
        PumpEvents(20);
    }

    GApp *app = TestApp();
    GWindow window;
    GList *list = new GList(8, 0, 0, 300, 200);
    std::atomic<int> stage{0};
};

TEST_F(TeardownFixture, WorkerStoppedByAWaitingUserInterfaceThread)
{
    Dismantler worker(&window, list, &stage);
    ASSERT_TRUE(worker.Run(true));
    ASSERT_TRUE(PumpUntil([&] { return stage == Dismantler::Built; }));
    ASSERT_EQ(window.Children().size(), 4u);
    ASSERT_EQ(list->Length(), 50);
    // Terminate waits without handling events: the worker must not need them.
    EXPECT_TRUE(worker.Terminate(10000));
    ASSERT_TRUE(PumpUntil([&] { return stage == Dismantler::Dismantled; }));
    ExpectNothingLeft();
}

TEST_F(TeardownFixture, WorkerLetGoWhileItDeletes)
{
    auto *worker = new Dismantler(&window, list, &stage);
    ASSERT_TRUE(worker->Run(true));
    ASSERT_TRUE(PumpUntil([&] { return stage == Dismantler::Built; }));
    worker->Abandon();  // it deletes itself
    ASSERT_TRUE(PumpUntil([&] { return stage == Dismantler::Dismantled; }));
    ExpectNothingLeft();
}
}  // namespace
