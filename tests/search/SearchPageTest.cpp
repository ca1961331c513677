// Page "File Search" through the main window on the offscreen platform:
// the buttons start, skip and stop the worker and keep their states.
#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/Tarvel.h"
#include "core/TempDir.h"
#include "search/SearchTestApp.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GList.h"
#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/ResourceIds.h"

namespace
{

class SearchPageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        window_ = new Tarvel(dir_ / "tarvel.r");
        window_->Tabs->Value(PAGE_FILE_SEARCH);  // its controls are made when first shown
        PumpEvents(0);
        ASSERT_NE(window_->Search->Results, nullptr);
        ASSERT_NE(window_->Search->Status, nullptr);
    }
    void TearDown() override
    {
        if (window_)
            Close();
        EXPECT_TRUE(PumpUntil([] { return GSearchThread::Alive() == 0; }));
    }

    void Close()
    {
        QPointer<QWidget> handle = window_->Handle();
        handle->close();
        PumpEvents(0);
        window_ = nullptr;
    }
    // Clicks a button as the user does.
    void Click(int id)
    {
        auto *button = qobject_cast<QAbstractButton *>(window_->FindControl(id)->Handle());
        ASSERT_NE(button, nullptr);
        button->click();
        PumpEvents(0);
    }
    bool Enabled(int id) { return window_->FindControl(id)->Enabled(); }
    std::string Status() { return window_->Search->Status->Name(); }

    TempDir dir_;
    Tarvel *window_ = nullptr;
};

TEST_F(SearchPageTest, FinishedSearchKeepsItsWorkerUntilStop)
{
    window_->SetCtrlValue(IDC_SEARCH_LOCAL, 1);
    window_->SetCtrlName(IDC_SEARCH_PATTERN, "");  // finds nothing, at once
    EXPECT_TRUE(Enabled(IDC_SEARCH_START));
    EXPECT_FALSE(Enabled(IDC_SEARCH_STOP)) << "nothing to stop yet";
    Click(IDC_SEARCH_START);
    EXPECT_FALSE(Enabled(IDC_SEARCH_START));
    EXPECT_TRUE(Enabled(IDC_SEARCH_STOP));
    ASSERT_TRUE(PumpUntil([&] { return Status() == "Finished"; }));
    EXPECT_NE(window_->Search->Worker, nullptr);
    EXPECT_FALSE(Enabled(IDC_SEARCH_START));

    Click(IDC_SEARCH_STOP);
    EXPECT_EQ(window_->Search->Worker, nullptr);
    EXPECT_TRUE(Enabled(IDC_SEARCH_START));
    EXPECT_FALSE(Enabled(IDC_SEARCH_STOP));
    EXPECT_EQ(Status(), "");
}

TEST_F(SearchPageTest, SearchSkipAndStopOfARunningSearch)
{
    window_->SetCtrlValue(IDC_SEARCH_LOCAL, 1);
    window_->SetCtrlName(IDC_SEARCH_PATTERN, "*");  // every name of every local disk
    Click(IDC_SEARCH_SKIP);  // no search yet: nothing happens
    Click(IDC_SEARCH_START);
    ASSERT_NE(window_->Search->Worker, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return window_->Search->Results->Length() > 0; }));
    Click(IDC_SEARCH_SKIP);
    Click(IDC_SEARCH_SKIP);
    ASSERT_NE(window_->Search->Worker, nullptr);
    EXPECT_EQ(window_->Search->Worker->SkipCount.load(), 2);
    Click(IDC_SEARCH_STOP);
    EXPECT_EQ(window_->Search->Worker, nullptr);
    EXPECT_TRUE(Enabled(IDC_SEARCH_START));
    int rows = window_->Search->Results->Length();
    PumpEvents(50);
    EXPECT_EQ(window_->Search->Results->Length(), rows);
    EXPECT_EQ(Status(), "");

    // The next search starts from an empty list.
    window_->SetCtrlName(IDC_SEARCH_PATTERN, "");
    Click(IDC_SEARCH_START);
    EXPECT_EQ(window_->Search->Results->Length(), 0);
}

TEST_F(SearchPageTest, ClosingTheWindowDuringASearch)
{
    window_->SetCtrlValue(IDC_SEARCH_LOCAL, 1);
    window_->SetCtrlName(IDC_SEARCH_PATTERN, "*");
    Click(IDC_SEARCH_START);
    ASSERT_TRUE(PumpUntil([&] { return window_->Search->Results->Length() > 0; }));
    Close();
    EXPECT_EQ(GApp::TheApp->AppWindow(), nullptr);
}

// In the window at its default size, which a new user gets, every control of
// the page, "Servers..." included, lies inside the page, over no other, and
// has the room it asks for (a text cut short is a control smaller than that).
TEST_F(SearchPageTest, AtTheDefaultWindowSizeNoControlIsCutOrCovered)
{
    window_->Tabs->Value(PAGE_FILE_SEARCH);
    PumpEvents(20);
    ASSERT_EQ(window_->Handle()->size(), QSize(400, 400));
    ASSERT_NE(window_->FindControl(IDC_SEARCH_SERVERS), nullptr);
    QWidget *page = window_->Search->Page->Handle();
    std::vector<QRect> placed;
    for (GView *control : window_->Search->Page->Children())
    {
        QWidget *widget = control->Handle();
        QRect r = widget->geometry();
        EXPECT_TRUE(page->rect().contains(r)) << "control " << control->GetId();
        EXPECT_GE(r.width(), widget->minimumSizeHint().width()) << "control " << control->GetId();
        EXPECT_GE(r.height(), widget->minimumSizeHint().height()) << "control " << control->GetId();
        for (const QRect &other : placed)
            EXPECT_FALSE(r.intersects(other)) << "control " << control->GetId();
        placed.push_back(r);
    }
}

}  // namespace
