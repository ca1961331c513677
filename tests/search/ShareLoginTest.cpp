// Logins against the test smbd's share "private", which refuses a guest:
// asked once, remembered in a Secret Service of the test's own, asked again
// after a wrong password, and a wait for an answer that Stop ends.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "search/GSearchThread.h"
#include "search/LoginDialog.h"
#include "search/SambaServer.h"
#include "search/SearchTestApp.h"
#include "search/SecretServiceSession.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GList.h"
#include "zul/gui/GListItem.h"

namespace
{

const std::string Password = "s3cret pass";

// Answers from a script, and keeps the questions; on the user interface thread.
class ScriptedAsker : public LoginAsker
{
public:
    // One entry for each expected question, in order; nullopt stands for a cancelled dialog.
    explicit ScriptedAsker(std::vector<std::optional<LoginAnswer>> answers) : answers_(std::move(answers)) {}
    void Ask(const LoginRequest &request, const GRunReply<LoginAnswer> &reply) override
    {
        Requests.push_back(request);
        // The request is counted already: with one scripted answer the first question gets
        // answers_[0], and the second, 2 > 1, gets nullopt. An unexpected question therefore ends
        // as cancelled instead of hanging the search.
        reply(Requests.size() > answers_.size() ? std::nullopt : answers_[Requests.size() - 1]);
    }
    std::vector<LoginRequest> Requests;

private:
    std::vector<std::optional<LoginAnswer>> answers_;
};

// Never answers, as a user who walks away; notes when the question is taken away.
class WaitingAsker : public LoginAsker
{
public:
    bool Waiting = false;
    bool Withdrawn = false;
    void Ask(const LoginRequest &, const GRunReply<LoginAnswer> &reply) override
    {
        Waiting = true;
        // The reply is left unanswered, so the worker goes on waiting. The callback holds this, so
        // the test must keep the asker alive until the question is withdrawn.
        reply.OnWithdraw([this] { Withdrawn = true; });
    }
};

// An answer for the share's only user, with an empty domain.
LoginAnswer Given(const std::string &password, bool remember)
{
    return {{SambaServer::PrivateUser, "", password}, remember};
}

// Each test gets its own smbd, window and result list, while the Secret Service is shared by the
// suite. Start launches a worker against that server, and Search also pumps it to its end and
// returns the last status.
class ShareLoginTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One for the program: libsecret keeps its connection to the service.
        secrets_ = new SecretServiceSession;
        // A failure is only noted here: the test that needs the service skips itself, and the
        // others run with a store made without one.
        if (!secrets_->Start())
            secretsError_ = secrets_->Error();
    }
    static void TearDownTestSuite()
    {
        delete secrets_;
        secrets_ = nullptr;
    }
    void SetUp() override
    {
        if (SambaServer::Program().empty())
            GTEST_SKIP() << "Samba's smbd is not installed (package samba): no share to log in to";
        // The order matters: the share has to be asked for before the server starts, and the
        // password can be set only once it runs. The file name fits the pattern "*hit*" that Start
        // searches for.
        server_.AddPrivateShare();
        server_.WritePrivate("private-hit.txt");
        ASSERT_TRUE(server_.Start()) << server_.Error();
        ASSERT_TRUE(server_.SetPassword(Password)) << server_.Error();
        window_.Create();
        for (const char *column : {"Name", "Dir", "Size"})
            list_.AddColumn(column, 100);
    }
    // Workers hold pointers to list_ and window_, so none may be alive when these members are
    // destroyed. This runs after a skipped SetUp too, where the count is expected to be 0 already.
    void TearDown() override { EXPECT_TRUE(PumpUntil([] { return GSearchThread::Alive() == 0; })); }

    std::unique_ptr<GSearchThread> Start(std::shared_ptr<CredentialStore> logins, std::shared_ptr<LoginAsker> asker)
    {
        // Rows and statuses of an earlier search in the same test would otherwise count for this
        // one.
        list_.Empty();
        window_.Statuses.clear();
        SearchOptions options;
        options.Servers = {server_.Address()};
        options.Logins = std::move(logins);
        options.Asker = std::move(asker);
        return std::make_unique<GSearchThread>("*hit*", &list_, &window_, SEARCH_SHARES, std::move(options));
    }
    // Runs a search to its end; the last status.
    std::string Search(std::shared_ptr<CredentialStore> logins, std::shared_ptr<LoginAsker> asker)
    {
        auto worker = Start(std::move(logins), std::move(asker));
        // The prefix covers both "Finished" and "Finished with errors"; the caller tells them
        // apart by the returned text.
        auto ended = [&] {
            return !window_.Statuses.empty() && window_.Statuses.back().starts_with("Finished");
        };
        // A timeout is recorded without leaving the function, so the worker is still stopped
        // below.
        EXPECT_TRUE(PumpUntil(ended)) << testing::PrintToString(window_.Statuses);
        GSearchThread::Stop(std::move(worker));
        return window_.Statuses.empty() ? "" : window_.Statuses.back();
    }
    std::string PrivateShare() const { return server_.Address() + "/private"; }
    // Column 0 is the name and column 1 the folder. The first row with the name decides, and its
    // folder must be the private share's address, port included.
    bool FoundPrivateFile()
    {
        for (int i = 0; i < list_.Length(); ++i)
        {
            if (list_.ItemAt(i)->GetTextCopy(0) == "private-hit.txt")
                return list_.ItemAt(i)->GetTextCopy(1) == PrivateShare();
        }
        return false;
    }

    static SecretServiceSession *secrets_;
    static std::string secretsError_;
    // Members are made in this order: the application has to exist before the window and the list,
    // which are widgets.
    GApp *app_ = TestApp();
    SambaServer server_;
    StatusWindow window_;
    GList list_{8, 0, 0, 300, 200};
};

SecretServiceSession *ShareLoginTest::secrets_ = nullptr;
std::string ShareLoginTest::secretsError_;

TEST_F(ShareLoginTest, AskedOnceThenRememberedInTheSecretServiceAcrossARestart)
{
    if (!secretsError_.empty())
        GTEST_SKIP() << secretsError_;
    auto asker = std::make_shared<ScriptedAsker>(std::vector<std::optional<LoginAnswer>>{Given(Password, true)});
    EXPECT_EQ(Search(std::make_shared<CredentialStore>(), asker), "Finished");
    EXPECT_TRUE(FoundPrivateFile()) << testing::PrintToString(window_.Statuses);
    ASSERT_EQ(asker->Requests.size(), 1u);
    LoginRequest asked = asker->Requests[0];
    EXPECT_EQ(asked.Server, "127.0.0.1");
    EXPECT_EQ(asked.Share, "private");
    EXPECT_FALSE(asked.Refused);
    EXPECT_TRUE(asked.CanRemember);

    // A new program: only the Secret Service knows the password.
    auto silent = std::make_shared<ScriptedAsker>(std::vector<std::optional<LoginAnswer>>{});
    // Both the store and the asker are new, so nothing kept in memory by the first search can
    // help. The empty script would cancel any question, and the private file would then be
    // missing.
    EXPECT_EQ(Search(std::make_shared<CredentialStore>(), silent), "Finished");
    EXPECT_TRUE(FoundPrivateFile()) << testing::PrintToString(window_.Statuses);
    EXPECT_TRUE(silent->Requests.empty());
}

TEST_F(ShareLoginTest, AWrongPasswordAsksAgainWithTheUserFilledIn)
{
    auto asker = std::make_shared<ScriptedAsker>(
        std::vector<std::optional<LoginAnswer>>{Given("wrong", false), Given(Password, false)});
    EXPECT_EQ(Search(std::make_shared<CredentialStore>(false), asker), "Finished");
    EXPECT_TRUE(FoundPrivateFile());
    std::vector<LoginRequest> asked = asker->Requests;
    // The first request comes before any login was tried; the second follows "wrong", keeps the
    // user and drops the password.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].Refused);
    EXPECT_EQ(asked[1].Previous.User, SambaServer::PrivateUser);
    EXPECT_TRUE(asked[1].Previous.Password.empty());
    // Without a Secret Service nothing can be remembered, but the login lasts while the program runs.
    EXPECT_FALSE(asked[0].CanRemember);
    auto silent = std::make_shared<ScriptedAsker>(std::vector<std::optional<LoginAnswer>>{});
    std::shared_ptr<CredentialStore> logins = std::make_shared<CredentialStore>(false);
    // Kept under the same server and share names that a request carries, again without the port,
    // so the search finds the login and asks nothing.
    logins->Keep("127.0.0.1", "private", Given(Password, false).Given, false);
    EXPECT_EQ(Search(logins, silent), "Finished");
    EXPECT_TRUE(silent->Requests.empty());
}

TEST_F(ShareLoginTest, ACancelledLoginIsShownAndTheSearchEndsWithErrors)
{
    auto asker = std::make_shared<ScriptedAsker>(std::vector<std::optional<LoginAnswer>>{std::nullopt});
    EXPECT_EQ(Search(std::make_shared<CredentialStore>(false), asker), "Finished with errors");
    std::string error = "Error: server '127.0.0.1': " + PrivateShare() + ": access denied";
    // Looked for among all statuses, since the last one is the closing "Finished with errors".
    EXPECT_NE(std::find(window_.Statuses.begin(), window_.Statuses.end(), error), window_.Statuses.end())
        << testing::PrintToString(window_.Statuses);
    // Exactly one question: a cancelled login is not asked for again during the search.
    EXPECT_EQ(asker->Requests.size(), 1u);
    // The guest share is searched all the same.
    EXPECT_FALSE(FoundPrivateFile());
}

TEST_F(ShareLoginTest, StopEndsTheWaitForAnAnswerAtOnceAndTakesTheQuestionAway)
{
    auto asker = std::make_shared<WaitingAsker>();
    auto worker = Start(std::make_shared<CredentialStore>(false), asker);
    // Stopping before the question has arrived would not test the wait, so the asker must have
    // been called first.
    ASSERT_TRUE(PumpUntil([&] { return asker->Waiting; }));
    GSearchThread::Stop(std::move(worker));
    // Stop waits a moment only; the worker is gone soon after (TearDown).
    EXPECT_TRUE(PumpUntil([&] { return asker->Withdrawn; }));
}

// The dialog on the offscreen platform, asked from a thread of its own as the
// search worker asks.
class LoginDialogTest : public testing::Test
{
protected:
    void SetUp() override { parent_->Create(); }
    void TearDown() override
    {
        // Ends a wait that a failed test left behind. The thread uses this fixture's members, and
        // destroying a std::thread that is still joinable would terminate the program.
        stop_.request_stop();
        if (asking_.joinable())
            asking_.join();
    }
    void Ask()
    {
        asking_ = std::thread([this] {
            // AskLater blocks this thread until there is a reply, a stop or the end of the run;
            // the inner function is what shows the dialog. answer_ is written before returned_ is
            // set, so whoever sees true may read the answer.
            answer_ = run_.AskLater<LoginAnswer>(stop_.get_token(), [this](const GRunReply<LoginAnswer> &reply) {
                asker_.Ask(request_, reply);
            });
            returned_ = true;
        });
    }
    // The worker's return, without the user interface handling anything:
    // nothing there has to answer for the wait to end.
    bool ReturnsByItself()
    {
        // Sleeps instead of pumping events, for at least ten seconds before it gives up.
        for (int waited = 0; !returned_ && waited < 10000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Joined here so that Ask can start another thread: assigning to one that is still
        // joinable would terminate the program.
        if (returned_)
            asking_.join();
        return returned_;
    }
    static LoginDialog *Shown()
    {
        for (QWidget *widget : QApplication::topLevelWidgets())
        {
            // Qt lists hidden top-level widgets too, so a dialog that was closed but not yet
            // deleted must not count as shown.
            if (auto *login = dynamic_cast<LoginDialog *>(widget); login && login->isVisible())
                return login;
        }
        return nullptr;
    }

    GApp *app_ = TestApp();
    // Held by pointer so that a test can destroy the window while the dialog is open.
    std::unique_ptr<GWindow> parent_ = std::make_unique<GWindow>();
    WindowLoginAsker asker_{parent_->Handle()};
    LoginRequest request_{"nas", "docs", {"ann", "WORK", {}}, true, false};
    GRun run_;
    std::stop_source stop_;
    std::thread asking_;
    std::atomic<bool> returned_{false};
    std::optional<LoginAnswer> answer_;
};

TEST_F(LoginDialogTest, TheAcceptedDialogAnswersTheWorker)
{
    Ask();
    ASSERT_TRUE(PumpUntil([] { return Shown() != nullptr; }));
    LoginDialog *shown = Shown();
    // User and domain come filled in from request_; its password is empty, so the test types one.
    EXPECT_EQ(shown->UserField()->text(), "ann");
    EXPECT_EQ(shown->DomainField()->text(), "WORK");
    EXPECT_FALSE(shown->RememberBox()->isEnabled());
    shown->PasswordField()->setText("pw");
    shown->accept();
    ASSERT_TRUE(ReturnsByItself());
    ASSERT_TRUE(answer_.has_value());
    EXPECT_EQ(answer_->Given.User, "ann");
    EXPECT_EQ(answer_->Given.Password, "pw");
    EXPECT_FALSE(answer_->Remember);
}

TEST_F(LoginDialogTest, ACancelledDialogAnswersNothing)
{
    Ask();
    ASSERT_TRUE(PumpUntil([] { return Shown() != nullptr; }));
    Shown()->reject();
    ASSERT_TRUE(ReturnsByItself());
    // Nothing set answer_ before, so this shows only that a cancel yields no login; the test below
    // starts from a filled answer.
    EXPECT_FALSE(answer_.has_value());
}

// Stop, the window ending the search's run (as it does when it closes), and
// the window going under the dialog.
TEST_F(LoginDialogTest, TheWaitEndsAtOnceAndTheDialogGoesWhenTheSearchEnds)
{
    // The lost window stands last: the rounds share one parent_, and nothing makes it again after
    // the reset.
    const std::vector<std::pair<std::string, std::function<void()>>> ends = {
        {"stop", [this] { stop_.request_stop(); }},
        {"run's end", [this] { run_.End(); }},
        {"window gone", [this] { parent_.reset(); }},
    };
    for (const auto &[name, end] : ends)
    {
        // A stop source stays stopped once asked and the run was ended in round two, so each round
        // needs new ones.
        run_ = GRun();
        stop_ = std::stop_source();
        returned_ = false;
        // Filled beforehand, so that an empty answer afterwards proves that AskLater returned
        // nothing.
        answer_ = LoginAnswer{};
        Ask();
        ASSERT_TRUE(PumpUntil([] { return Shown() != nullptr; })) << name;
        end();
        // Checked before any event is pumped: the worker must get free even if the user interface
        // is busy. Only then do events run, for the dialog to disappear.
        ASSERT_TRUE(ReturnsByItself()) << name;
        EXPECT_FALSE(answer_.has_value()) << name;
        EXPECT_TRUE(PumpUntil([] { return Shown() == nullptr; })) << name;
    }
}

}  // namespace
