// Calls from worker threads: carried out on the user interface thread, and a
// worker that is being stopped never deadlocks the thread stopping it.
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <QThread>
#include <gtest/gtest.h>

#include "GuiTestApp.h"
#include "zul/core/GThread.h"
#include "zul/gui/GEdit.h"
#include "zul/gui/GUiThread.h"
#include "zul/gui/GWindow.h"

namespace
{
constexpr int M_STATUS = M_USER + 241;

// Records what its messages carried and on which thread they arrived.
class StatusWindow : public GWindow
{
public:
    std::string lastText;
    int messages = 0;
    bool offUiThread = false;

    GMessage::Result OnEvent(GMessage *msg) override
    {
        if (msg->Msg() != M_STATUS)
            return GWindow::OnEvent(msg);
        offUiThread = offUiThread || !GUiThread::IsCurrent();
        lastText = msg->Text() ? msg->Text() : "";
        ++messages;
        return 42;
    }
};

// Sends status messages synchronously until asked to stop.
class Sender : public GThread
{
public:
    explicit Sender(GView *target) : target_(target) {}
    ~Sender() override { Terminate(); }
    std::atomic<int> sent{0};
    std::atomic<int> answered{0};

protected:
    int Main() override
    {
        while (!StopRequested())
        {
            std::string text = "status " + std::to_string(sent.load());
            ++sent;
            if (target_->SendEvent(GMessage(M_STATUS, 0, text)) == 42)
                ++answered;
        }
        return 0;
    }

private:
    GView *target_;
};

class FieldWriter : public GThread
{
public:
    FieldWriter(GView *page, std::string text) : page_(page), text_(std::move(text)) {}
    ~FieldWriter() override { Terminate(); }
    std::optional<std::string> readBack;

protected:
    int Main() override
    {
        page_->SetCtrlName(7, text_.c_str());
        readBack = page_->GetCtrlName(7);
        return 0;
    }

private:
    GView *page_;
    std::string text_;
};
}  // namespace

TEST(GUiThread, WorkerSendingWhileTheUserInterfaceStopsItNeverDeadlocks)
{
    TestApp();
    StatusWindow window;
    int answeredTotal = 0;
    for (int round = 0; round < 300; ++round)
    {
        Sender sender(&window);
        sender.Run(true);
        // Sometimes stop at once, sometimes after some messages went through.
        if (round % 3)
            PumpEvents(round % 5);
        // The user interface thread is inside Terminate and handles no events:
        // the worker must give up its send for this to return.
        ASSERT_TRUE(sender.Terminate(10000)) << "round " << round;
        answeredTotal += sender.answered;
    }
    PumpEvents(20);  // abandoned calls that were still queued are skipped
    EXPECT_GT(answeredTotal, 0);
    EXPECT_FALSE(window.offUiThread);
    EXPECT_GE(window.messages, answeredTotal);
}

TEST(GUiThread, SendEventCarriesACopyOfTheTextToTheUserInterfaceThread)
{
    TestApp();
    StatusWindow window;
    std::atomic<bool> done{false};
    GMessage::Result result = 0;
    std::thread worker([&] {
        std::string text = "Searching local disks...";
        result = window.SendEvent(GMessage(M_STATUS, 0, text));
        text.assign(text.size(), 'x');  // the sender's buffer may change at once
        done = true;
    });
    while (!done)
        PumpEvents(1);
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(window.lastText, "Searching local disks...");
    EXPECT_FALSE(window.offUiThread);
}

TEST(GUiThread, ControlTextsSetAndReadFromAWorker)
{
    TestApp();
    GWindow window;
    auto *edit = new GEdit(7, 0, 0, 100, 20, "");
    edit->Attach(&window);
    FieldWriter writer(&window, "from the worker");
    writer.Run(true);
    while (!writer.IsExited())
        PumpEvents(1);
    writer.Terminate();
    EXPECT_EQ(std::string(edit->Name()), "from the worker");
    ASSERT_TRUE(writer.readBack.has_value());
    EXPECT_EQ(*writer.readBack, "from the worker");
}

TEST(GUiThread, PostRunsLaterOnTheUserInterfaceThread)
{
    TestApp();
    std::atomic<bool> ran{false};
    std::atomic<bool> onUi{false};
    std::thread worker([&] {
        GUiThread::Post([&] {
            onUi = GUiThread::IsCurrent();
            ran = true;
        });
    });
    worker.join();
    EXPECT_FALSE(ran);
    PumpEvents(10);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(onUi);
}

namespace
{
// Reads a text through Get, and asks itself to stop while the read still runs
// on the user interface thread.
class SlowReader : public GThread
{
public:
    ~SlowReader() override { Terminate(); }
    std::atomic<bool> reading{false};
    std::string got;

protected:
    int Main() override
    {
        got = GUiThread::Get(
            [this] {
                reading = true;
                Terminate(0);  // only asks: the worker gives up waiting
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                return std::string(200, 'x');
            },
            std::string("fallback"));
        return 0;
    }
};
}  // namespace

// A worker that gives up a Get whose function still runs returns its fallback
// and never touches the result the function is about to store.
TEST(GUiThread, AbandonedGetReturnsTheFallbackWhileTheCallStillRuns)
{
    TestApp();
    SlowReader reader;
    reader.Run(true);
    ASSERT_TRUE(PumpUntil([&reader] { return reader.reading.load(); }));
    ASSERT_TRUE(reader.Terminate(10000));
    EXPECT_EQ(reader.got, "fallback");
}
