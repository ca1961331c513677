// Logins against the test smbd's share "private", which refuses a guest:
// asked once, remembered in a Secret Service of the test's own, asked again
// after a wrong password, and a wait for an answer that Stop ends.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>

#include <atomic>
#include <thread>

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

// Answers from a script, and keeps the questions.
class ScriptedAsker : public LoginAsker
{
public:
    explicit ScriptedAsker(std::vector<std::optional<LoginAnswer>> answers) : answers_(std::move(answers)) {}
    std::optional<LoginAnswer> Ask(const LoginRequest &request, const std::function<bool(int)> &) override
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        if (requests_.size() > answers_.size())
            return std::nullopt;
        return answers_[requests_.size() - 1];
    }
    std::vector<LoginRequest> Requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::mutex mutex_;
    std::vector<std::optional<LoginAnswer>> answers_;
    std::vector<LoginRequest> requests_;
};

// Waits as the window does, until the search is stopped.
class WaitingAsker : public LoginAsker
{
public:
    std::atomic<bool> Waiting{false};
    std::optional<LoginAnswer> Ask(const LoginRequest &, const std::function<bool(int)> &waitForStop) override
    {
        Waiting = true;
        while (!waitForStop(10))
        {
        }
        return std::nullopt;
    }
};

LoginAnswer Given(const std::string &password, bool remember)
{
    return {{SambaServer::PrivateUser, "", password}, remember};
}

class ShareLoginTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One for the program: libsecret keeps its connection to the service.
        secrets_ = new SecretServiceSession;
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
        server_.AddPrivateShare();
        server_.WritePrivate("private-hit.txt");
        ASSERT_TRUE(server_.Start()) << server_.Error();
        ASSERT_TRUE(server_.SetPassword(Password)) << server_.Error();
        window_.Create();
        for (const char *column : {"Name", "Dir", "Size"})
            list_.AddColumn(column, 100);
    }
    void TearDown() override { EXPECT_TRUE(PumpUntil([] { return GSearchThread::Alive() == 0; })); }

    std::unique_ptr<GSearchThread> Start(std::shared_ptr<CredentialStore> logins, std::shared_ptr<LoginAsker> asker)
    {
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
        auto ended = [&] {
            return !window_.Statuses.empty() && window_.Statuses.back().starts_with("Finished");
        };
        EXPECT_TRUE(PumpUntil(ended)) << testing::PrintToString(window_.Statuses);
        GSearchThread::Stop(std::move(worker));
        return window_.Statuses.empty() ? "" : window_.Statuses.back();
    }
    std::string PrivateShare() const { return server_.Address() + "/private"; }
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
    ASSERT_EQ(asker->Requests().size(), 1u);
    LoginRequest asked = asker->Requests()[0];
    EXPECT_EQ(asked.Server, "127.0.0.1");
    EXPECT_EQ(asked.Share, "private");
    EXPECT_FALSE(asked.Refused);
    EXPECT_TRUE(asked.CanRemember);

    // A new program: only the Secret Service knows the password.
    auto silent = std::make_shared<ScriptedAsker>(std::vector<std::optional<LoginAnswer>>{});
    EXPECT_EQ(Search(std::make_shared<CredentialStore>(), silent), "Finished");
    EXPECT_TRUE(FoundPrivateFile()) << testing::PrintToString(window_.Statuses);
    EXPECT_TRUE(silent->Requests().empty());
}

TEST_F(ShareLoginTest, AWrongPasswordAsksAgainWithTheUserFilledIn)
{
    auto asker = std::make_shared<ScriptedAsker>(
        std::vector<std::optional<LoginAnswer>>{Given("wrong", false), Given(Password, false)});
    EXPECT_EQ(Search(std::make_shared<CredentialStore>(false), asker), "Finished");
    EXPECT_TRUE(FoundPrivateFile());
    std::vector<LoginRequest> asked = asker->Requests();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[1].Refused);
    EXPECT_EQ(asked[1].Previous.User, SambaServer::PrivateUser);
    EXPECT_TRUE(asked[1].Previous.Password.empty());
    // Without a Secret Service nothing can be remembered, but the login lasts while the program runs.
    EXPECT_FALSE(asked[0].CanRemember);
    auto silent = std::make_shared<ScriptedAsker>(std::vector<std::optional<LoginAnswer>>{});
    std::shared_ptr<CredentialStore> logins = std::make_shared<CredentialStore>(false);
    logins->Keep("127.0.0.1", "private", Given(Password, false).Given, false);
    EXPECT_EQ(Search(logins, silent), "Finished");
    EXPECT_TRUE(silent->Requests().empty());
}

TEST_F(ShareLoginTest, ACancelledLoginIsShownAndTheSearchEndsWithErrors)
{
    auto asker = std::make_shared<ScriptedAsker>(std::vector<std::optional<LoginAnswer>>{std::nullopt});
    EXPECT_EQ(Search(std::make_shared<CredentialStore>(false), asker), "Finished with errors");
    std::string error = "Error: server '127.0.0.1': " + PrivateShare() + ": access denied";
    EXPECT_NE(std::find(window_.Statuses.begin(), window_.Statuses.end(), error), window_.Statuses.end())
        << testing::PrintToString(window_.Statuses);
    EXPECT_EQ(asker->Requests().size(), 1u);
    // The guest share is searched all the same.
    EXPECT_FALSE(FoundPrivateFile());
}

TEST_F(ShareLoginTest, StopEndsTheWaitForAnAnswerAtOnce)
{
    auto asker = std::make_shared<WaitingAsker>();
    auto worker = Start(std::make_shared<CredentialStore>(false), asker);
    ASSERT_TRUE(PumpUntil([&] { return asker->Waiting.load(); }));
    GSearchThread::Stop(std::move(worker));
    // Stop waits a moment only; the worker is gone soon after (TearDown).
}

// The dialog on the offscreen platform, asked from another thread as the worker asks.
TEST(LoginDialog, AnswersAndGoesAwayWhenTheSearchStops)
{
    TestApp();
    GWindow parent;
    parent.Create();
    WindowLoginAsker asker(parent.Handle());
    auto dialog = [] {
        for (QWidget *widget : QApplication::topLevelWidgets())
        {
            if (auto *login = dynamic_cast<LoginDialog *>(widget); login && login->isVisible())
                return login;
        }
        return static_cast<LoginDialog *>(nullptr);
    };
    LoginRequest request{"nas", "docs", {"ann", "WORK", {}}, true, false};
    std::optional<LoginAnswer> answer;
    std::thread asking([&] { answer = asker.Ask(request, [](int ms) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                                 return false;
                             }); });
    ASSERT_TRUE(PumpUntil([&] { return dialog() != nullptr; }));
    LoginDialog *shown = dialog();
    EXPECT_EQ(shown->UserField()->text(), "ann");
    EXPECT_EQ(shown->DomainField()->text(), "WORK");
    EXPECT_FALSE(shown->RememberBox()->isEnabled());
    shown->PasswordField()->setText("pw");
    shown->accept();
    asking.join();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->Given.User, "ann");
    EXPECT_EQ(answer->Given.Password, "pw");
    EXPECT_FALSE(answer->Remember);

    std::atomic<bool> stop{false};
    std::thread stopped([&] { answer = asker.Ask(request, [&](int ms) {
                                  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
                                  return stop.load();
                              }); });
    ASSERT_TRUE(PumpUntil([&] { return dialog() != nullptr; }));
    stop = true;
    stopped.join();
    EXPECT_FALSE(answer.has_value());
    EXPECT_TRUE(PumpUntil([&] { return dialog() == nullptr; }));
}

}  // namespace
