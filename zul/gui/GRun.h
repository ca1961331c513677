// A worker's run as its window sees it: the one way a worker speaks to the
// window.
//
// The window makes a run on the user interface thread when it starts a worker
// and gives the worker a copy. The worker posts immutable messages to the
// window (rows, status texts, progress); they run on the user interface
// thread, in the order posted, unless the window has ended the run by then
// (Stop, a new run, the window going), in which case they are dropped. So a
// message may use the window's objects as long as the window ends the run
// before they go, and the worker holds no lock while the window works.
//
// A question to the user is a message carrying a promise (Ask, AskLater): the
// worker waits for the answer together with its stop request and the run's
// end, so a Stop or the window closing ends the wait at once. Nobody else
// waits on the other side.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

template <class T>
class GRunReply;

class GRun
{
public:
    // A live run; made on the user interface thread.
    GRun();

    // From the user interface thread: messages still queued are dropped and a
    // waiting question returns without an answer. Ending twice is harmless.
    void End() const;
    // True once ended; a worker may look at it to stop early.
    bool Ended() const;

    // Queues message for the user interface thread; never waits.
    void Post(std::function<void()> message) const;

    // Asks question on the user interface thread (where it may show a modal
    // box) and waits for its answer; nothing when stop was asked for or the
    // run ended first. On that thread itself it asks at once.
    template <class T>
    std::optional<T> Ask(std::stop_token stop, std::function<T()> question) const
    {
        if (OnUserInterfaceThread())
            return Ended() ? std::nullopt : std::optional<T>(question());
        return AskLater<T>(std::move(stop),
                           [question = std::move(question)](const GRunReply<T> &reply) { reply(question()); });
    }

    // From a worker: hands question a reply on the user interface thread,
    // where it shows something that leaves the window free (a dialog that
    // keeps Stop at hand) and answers through the reply now or later. Waits
    // for that answer; nothing when the user gave none, when stop was asked
    // for or when the run ended first. A question the worker no longer waits
    // for is withdrawn (GRunReply::OnWithdraw), or never shown if it was not
    // yet.
    template <class T>
    std::optional<T> AskLater(std::stop_token stop, std::function<void(const GRunReply<T> &)> question) const
    {
        GRunReply<T> reply(state_);
        Post([reply, question = std::move(question)] {
            if (!reply.Settled())
                question(reply);
        });
        std::unique_lock lock(state_->mutex);
        if (state_->changed.wait(lock, stop, [&] { return reply.question_->settled || state_->ended; }) &&
            reply.question_->settled)
            return std::move(reply.question_->answer);
        // Settled here, so that a late answer is dropped and the window takes the question away.
        reply.question_->settled = true;
        lock.unlock();
        PostAnyway([reply] { reply.Withdraw(); });
        return std::nullopt;
    }

private:
    template <class T>
    friend class GRunReply;

    static bool OnUserInterfaceThread();
    // Queues fn for the user interface thread even when the run has ended.
    static void PostAnyway(std::function<void()> fn);

    struct State
    {
        std::mutex mutex;
        std::condition_variable_any changed;
        bool ended = false;  // under mutex, for the waits
        std::atomic<bool> endedNow{false};  // the same, for the messages and Ended
    };
    std::shared_ptr<State> state_;
};

// The window's side of a question asked with GRun::AskLater, used on the user
// interface thread and copied freely there (into a dialog's handlers).
template <class T>
class GRunReply
{
public:
    // The answer; none: the user gave none (cancelled, or the dialog went).
    // The first answer counts; one given after the worker stopped waiting
    // is dropped.
    void operator()(std::optional<T> answer) const
    {
        std::lock_guard lock(run_->mutex);
        if (question_->settled)
            return;
        question_->answer = std::move(answer);
        question_->settled = true;
        run_->changed.notify_all();
    }

    // withdraw takes what shows the question away (closes its dialog); it
    // runs on the user interface thread once the worker has stopped waiting
    // without an answer (a stop, or the run's end).
    void OnWithdraw(std::function<void()> withdraw) const { question_->withdraw = std::move(withdraw); }

private:
    friend class GRun;

    struct Question
    {
        bool settled = false;  // under the run's mutex: answered, or given up by the worker
        std::optional<T> answer;
        std::function<void()> withdraw;  // used on the user interface thread only
    };

    explicit GRunReply(std::shared_ptr<GRun::State> run)
        : run_(std::move(run)), question_(std::make_shared<Question>())
    {
    }

    bool Settled() const
    {
        std::lock_guard lock(run_->mutex);
        return question_->settled;
    }
    void Withdraw() const
    {
        if (question_->withdraw)
            question_->withdraw();
    }

    std::shared_ptr<GRun::State> run_;
    std::shared_ptr<Question> question_;
};

// Values of one kind that a worker sends faster than the window needs them
// (the rows of a search, the progress of a replacement): at most one message
// is on its way, and it delivers everything added until it runs, in one go.
// The worker never waits for the window.
template <class T>
class GRunBatch
{
public:
    // deliver runs on the user interface thread with the values gathered.
    GRunBatch(GRun run, std::function<void(std::vector<T> &&)> deliver)
        : run_(std::move(run)), shared_(std::make_shared<Shared>())
    {
        shared_->deliver = std::move(deliver);
    }

    // Adds a value to the next delivery.
    void Add(T value) { Put(std::move(value), false); }
    // Replaces what the next delivery holds by value: only the newest counts.
    void Set(T value) { Put(std::move(value), true); }

private:
    struct Shared
    {
        std::mutex mutex;
        std::vector<T> values;
        bool posted = false;
        std::function<void(std::vector<T> &&)> deliver;
    };

    void Put(T value, bool replace)
    {
        {
            std::lock_guard lock(shared_->mutex);
            if (replace)
                shared_->values.clear();
            shared_->values.push_back(std::move(value));
            if (std::exchange(shared_->posted, true))
                return;
        }
        run_.Post([shared = shared_] {
            std::vector<T> values;
            {
                std::lock_guard lock(shared->mutex);
                values.swap(shared->values);
                shared->posted = false;
            }
            shared->deliver(std::move(values));
        });
    }

    GRun run_;
    std::shared_ptr<Shared> shared_;
};
