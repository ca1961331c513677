// A worker's run: one-way messages in order on the user interface thread,
// none after the run ended, batches that never make the worker wait, and
// questions whose wait ends with an answer (given at once or later), a stop
// or the run's end.
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "GuiTestApp.h"
#include "zul/core/GThread.h"
#include "zul/gui/GRun.h"
#include "zul/gui/GUiThread.h"

namespace
{
using namespace std::chrono_literals;

// A worker whose body the test gives.
class RunWorker : public GThread
{
public:
    explicit RunWorker(std::function<void(RunWorker &)> body) : body_(std::move(body)) {}
    ~RunWorker() override { Terminate(); }

protected:
    int Main() override
    {
        body_(*this);
        return 0;
    }

private:
    std::function<void(RunWorker &)> body_;
};

// What reached the user interface thread; touched only there.
struct Received
{
    std::vector<int> values;
    bool offUiThread = false;
    void Take(int value)
    {
        offUiThread = offUiThread || !GUiThread::IsCurrent();
        values.push_back(value);
    }
};
}  // namespace

TEST(GRun, MessagesArriveInOrderOnTheUserInterfaceThread)
{
    TestApp();
    GRun run;
    Received received;
    RunWorker worker([&](RunWorker &) {
        for (int i = 0; i < 1000; ++i)
            run.Post([&received, i] { received.Take(i); });
    });
    worker.Run(true);
    ASSERT_TRUE(PumpUntil([&] { return worker.IsExited() && received.values.size() == 1000; }));
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(received.values[i], i);
    EXPECT_FALSE(received.offUiThread);
}

// Ended at random moments while the worker posts: nothing arrives after End,
// neither what was queued before nor what is posted later.
TEST(GRun, NoMessageRunsAfterTheRunEnded)
{
    TestApp();
    for (int round = 0; round < 50; ++round)
    {
        GRun run;
        Received received;
        std::atomic<bool> posting{false};
        RunWorker worker([&](RunWorker &self) {
            for (int i = 0; !self.StopRequested(); ++i)
            {
                run.Post([&received, i] { received.Take(i); });
                posting = true;
                std::this_thread::yield();
            }
        });
        worker.Run(true);
        ASSERT_TRUE(PumpUntil([&] { return posting.load(); }));
        PumpEvents(round % 4);
        run.End();
        const std::size_t atEnd = received.values.size();
        PumpEvents(5);
        EXPECT_EQ(received.values.size(), atEnd) << "round " << round;
        ASSERT_TRUE(worker.Terminate(10000));
        PumpEvents(5);
        EXPECT_EQ(received.values.size(), atEnd) << "round " << round;
        EXPECT_FALSE(received.offUiThread);
    }
}

TEST(GRun, BatchesDeliverEveryValueInOrderWithFewMessages)
{
    TestApp();
    GRun run;
    std::vector<int> values;
    int deliveries = 0;
    GRunBatch<int> batch(run, [&](std::vector<int> &&got) {
        ++deliveries;
        values.insert(values.end(), got.begin(), got.end());
    });
    constexpr int Count = 100000;
    RunWorker worker([&](RunWorker &) {
        for (int i = 0; i < Count; ++i)
            batch.Add(i);
    });
    worker.Run(true);
    ASSERT_TRUE(PumpUntil([&] { return worker.IsExited() && values.size() == std::size_t(Count); }));
    for (int i = 0; i < Count; ++i)
        ASSERT_EQ(values[i], i);
    EXPECT_LT(deliveries, Count / 10) << "one message for each value";
}

// Progress as a replacement shows it: only the newest value is delivered,
// and the last one always is.
TEST(GRun, ASetBatchDeliversTheNewestValue)
{
    TestApp();
    GRun run;
    std::vector<std::string> shown;
    GRunBatch<std::string> progress(run, [&](std::vector<std::string> &&got) {
        EXPECT_EQ(got.size(), 1u);
        shown.push_back(got.back());
    });
    RunWorker worker([&](RunWorker &) {
        for (int i = 0; i <= 5000; ++i)
            progress.Set(std::to_string(i) + " of 5000");
    });
    worker.Run(true);
    ASSERT_TRUE(PumpUntil([&] { return worker.IsExited() && !shown.empty() && shown.back() == "5000 of 5000"; }));
    EXPECT_LT(shown.size(), 5001u);
}

TEST(GRun, AQuestionIsAnsweredOnTheUserInterfaceThread)
{
    TestApp();
    GRun run;
    std::optional<std::string> answer;
    bool askedOnUi = false;
    RunWorker worker([&](RunWorker &self) {
        answer = run.Ask<std::string>(self.StopToken(), [&] {
            askedOnUi = GUiThread::IsCurrent();
            return std::string(100, 'y');
        });
    });
    worker.Run(true);
    ASSERT_TRUE(PumpUntil([&] { return worker.IsExited(); }));
    worker.Terminate();
    EXPECT_TRUE(askedOnUi);
    EXPECT_EQ(answer, std::string(100, 'y'));
}

// The user interface thread handles no events here: the question stays
// queued, and only the stop or the run's end can end the worker's wait.
TEST(GRun, StopOrTheRunsEndEndsAWaitingQuestionAtOnce)
{
    TestApp();
    for (bool byStop : {true, false})
    {
        GRun run;
        std::atomic<bool> asking{false};
        std::optional<int> answer = 7;
        bool asked = false;
        RunWorker worker([&](RunWorker &self) {
            asking = true;
            answer = run.Ask<int>(self.StopToken(), [&] {
                asked = true;
                return 1;
            });
        });
        worker.Run(true);
        while (!asking)
            std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(5ms);
        if (byStop)
            ASSERT_TRUE(worker.Terminate(10000));
        else
            run.End();
        ASSERT_TRUE(worker.Terminate(10000)) << "by stop: " << byStop;
        EXPECT_EQ(answer, std::nullopt);
        PumpEvents(10);
        EXPECT_FALSE(asked) << "a question nobody waits for is never shown; by stop: " << byStop;
        run.End();
    }
}

// A question that leaves the window free while it is shown: the answer given
// later ends the wait; a stop or the run's end ends it without one and takes
// the question away.
TEST(GRun, AQuestionAnsweredLaterEndsTheWaitOrIsTakenAway)
{
    TestApp();
    enum class Ending { ANSWER, STOP, RUN_END };
    for (Ending ending : {Ending::ANSWER, Ending::STOP, Ending::RUN_END})
    {
        GRun run;
        std::optional<GRunReply<int>> shown;
        bool withdrawn = false;
        std::optional<int> answer = 7;
        RunWorker worker([&](RunWorker &self) {
            answer = run.AskLater<int>(self.StopToken(), [&](const GRunReply<int> &reply) {
                shown = reply;
                reply.OnWithdraw([&] { withdrawn = true; });
            });
        });
        worker.Run(true);
        ASSERT_TRUE(PumpUntil([&] { return shown.has_value(); }));
        PumpEvents(5);
        EXPECT_FALSE(worker.IsExited()) << "nothing answered yet";
        if (ending == Ending::ANSWER)
            (*shown)(42);
        else if (ending == Ending::RUN_END)
            run.End();
        ASSERT_TRUE(worker.Terminate(10000));
        (*shown)(43);  // too late: nobody reads it
        EXPECT_EQ(answer, ending == Ending::ANSWER ? std::optional(42) : std::nullopt);
        if (ending == Ending::ANSWER)
            PumpEvents(10);
        else
            EXPECT_TRUE(PumpUntil([&] { return withdrawn; }));
        EXPECT_EQ(withdrawn, ending != Ending::ANSWER);
        run.End();
    }
}

// Questions and stops at random moments, with the user interface answering
// some: every wait ends, and an answer is only ever the one given.
TEST(GRun, QuestionsRacingStopsAlwaysEnd)
{
    TestApp();
    for (int round = 0; round < 100; ++round)
    {
        GRun run;
        std::atomic<int> answered{0};
        RunWorker worker([&](RunWorker &self) {
            while (!self.StopRequested())
            {
                if (std::optional<int> got = run.Ask<int>(self.StopToken(), [] { return 42; }))
                {
                    EXPECT_EQ(*got, 42);
                    ++answered;
                }
            }
        });
        worker.Run(true);
        PumpEvents(round % 3);
        ASSERT_TRUE(worker.Terminate(10000)) << "round " << round;
        run.End();
    }
    PumpEvents(5);
}
