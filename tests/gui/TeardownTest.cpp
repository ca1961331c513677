// Views and list rows deleted on a worker that is being stopped: nothing may
// keep a pointer to them, whether the user interface thread waits for the
// worker to stop or lets it go.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GuiTestApp.h"
#include "zul/core/GThread.h"
#include "zul/gui/GList.h"
#include "zul/gui/GListItem.h"
#include "zul/gui/GWindow.h"

namespace
{
// Builds views and rows on its own thread, and deletes them once asked to stop.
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
        for (GListItem *row : rows)
            delete row;
        for (GView *view : views)
            delete view;
        *stage_ = Dismantled;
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
    // Terminate waits without handling events; the worker's deletions still
    // reach this thread.
    EXPECT_TRUE(worker.Terminate());
    EXPECT_EQ(stage, Dismantler::Dismantled);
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
