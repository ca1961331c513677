// The share search against a real Samba server on 127.0.0.1, and past a
// server that never answers.
#include <gtest/gtest.h>

#include "search/GSearchItem.h"
#include "search/GSearchThread.h"
#include "search/SambaServer.h"
#include "search/SearchTestApp.h"
#include "search/SmbContext.h"
#include "search/SmbOpener.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GList.h"

namespace
{

class ShareSearchTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (SambaServer::Program().empty())
            GTEST_SKIP() << "Samba's smbd is not installed (package samba): no share to search";
        server_.Write("hit file.txt", "hello");
        server_.Write("sub dir/inner-hit #1.txt", "x");
        server_.Write("sub dir/miss.txt", "x");
        ASSERT_TRUE(server_.Start()) << server_.Error();
        window_.Create();
        for (const char *column : {"Name", "Dir", "Size"})
            list_.AddColumn(column, 100);
    }
    void TearDown() override
    {
        EXPECT_TRUE(PumpUntil([] { return GSearchThread::Alive() == 0 && SmbOpener::Alive() == 0; }))
            << "an abandoned opener did not end and free itself";
    }

    // limitMs: how long one container may take to open.
    std::unique_ptr<GSearchThread> Start(std::vector<std::string> servers, int limitMs = 10000)
    {
        SearchOptions options;
        options.Servers = std::move(servers);
        options.OpenerLimitMs = limitMs;
        return std::make_unique<GSearchThread>("*hit*", &list_, &window_, SEARCH_SHARES, std::move(options));
    }
    bool Finished() const { return !window_.Statuses.empty() && window_.Statuses.back() == "Finished"; }
    bool FinishedWithErrors() const
    {
        return !window_.Statuses.empty() && window_.Statuses.back() == "Finished with errors";
    }
    bool Said(const std::string &text) const
    {
        return std::find(window_.Statuses.begin(), window_.Statuses.end(), text) != window_.Statuses.end();
    }
    std::vector<std::pair<std::string, std::string>> Rows()
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (int i = 0; i < list_.Length(); ++i)
            rows.emplace_back(list_.ItemAt(i)->GetTextCopy(0), list_.ItemAt(i)->GetTextCopy(1));
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    GApp *app_ = TestApp();
    SambaServer server_;
    StatusWindow window_;
    GList list_{8, 0, 0, 300, 200};
};

TEST_F(ShareSearchTest, FindsFilesInAGuestShareAndShowsTheirShareAddress)
{
    auto worker = Start({server_.Address()});
    ASSERT_TRUE(PumpUntil([&] { return Finished(); })) << testing::PrintToString(window_.Statuses);
    std::string share = server_.Address() + "/pub";
    using Rows_ = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Rows(), (Rows_{{"hit file.txt", share}, {"inner-hit #1.txt", share + "/sub dir"}}));
    // Opened with the encoded address.
    for (int i = 0; i < list_.Length(); ++i)
    {
        auto *row = dynamic_cast<GSearchItem *>(list_.ItemAt(i));
        ASSERT_NE(row, nullptr);
        std::string target = row->GetTextCopy(0) == "inner-hit #1.txt" ? share + "/sub%20dir" : share;
        EXPECT_EQ(row->Target(), target);
    }
    EXPECT_TRUE(Said("Searching shares...")) << testing::PrintToString(window_.Statuses);
    EXPECT_TRUE(Said(server_.Address()));
    EXPECT_TRUE(Said(share));
    EXPECT_FALSE(Said(server_.Address() + "/hidden$"));
    GSearchThread::Stop(std::move(worker));
}

TEST_F(ShareSearchTest, LinksBackUpTheShareAreWalkedOnceAndTheSearchEnds)
{
    // Samba follows links inside a share and shows them as plain folders.
    server_.Link("loop", ".");
    server_.Link("hit loop", ".");
    server_.Link("sub dir/b/up", "../..");
    auto worker = Start({server_.Address()});
    // A walk round the loops adds hundreds of rows a second and never finishes.
    ASSERT_TRUE(PumpUntil([&] { return Finished() || list_.Length() > 50; }));
    EXPECT_TRUE(Finished()) << list_.Length() << " rows";
    std::string share = server_.Address() + "/pub";
    using Rows_ = std::vector<std::pair<std::string, std::string>>;
    // The matching link is a folder row of its own; nothing under it is found again.
    EXPECT_EQ(Rows(),
              (Rows_{{"", share + "/hit loop"}, {"hit file.txt", share}, {"inner-hit #1.txt", share + "/sub dir"}}));
    GSearchThread::Stop(std::move(worker));
}

TEST_F(ShareSearchTest, ServerThatNeverAnswersIsPassedOverAfterTheLimit)
{
    // The server's first share listing starts its RPC helpers, which takes a
    // while: done here, so that the short limit is met by the answering server.
    SmbContext warmUp;
    std::vector<SmbEntry> shares;
    ASSERT_TRUE(warmUp.List(server_.Address(), shares));
    SilentServer silent;
    auto worker = Start({silent.Address(), server_.Address()}, 2000);
    ASSERT_TRUE(PumpUntil([&] { return FinishedWithErrors(); })) << testing::PrintToString(window_.Statuses);
    // The failure is shown and the walk goes on to the next server.
    EXPECT_TRUE(Said("Error: server '127.0.0.1': not reachable")) << testing::PrintToString(window_.Statuses);
    EXPECT_EQ(list_.Length(), 2);
    GSearchThread::Stop(std::move(worker));
}

TEST_F(ShareSearchTest, AFolderTheServerCannotListIsShownAndTheRestIsSearched)
{
    server_.Write("locked/hit inside.txt", "x");
    server_.Write("z/hit after.txt", "x");
    // The guest account may not read it; the server runs as root and so cannot be kept out itself.
    server_.Lock("locked");
    auto worker = Start({server_.Address()});
    ASSERT_TRUE(PumpUntil([&] { return FinishedWithErrors(); })) << testing::PrintToString(window_.Statuses);
    EXPECT_TRUE(Said("Error: server '127.0.0.1': " + server_.Address() + "/pub/locked: access denied"))
        << testing::PrintToString(window_.Statuses);
    EXPECT_EQ(list_.Length(), 3);
    GSearchThread::Stop(std::move(worker));
}

TEST_F(ShareSearchTest, StopWhileAnOpenerWaitsReturnsAndTheOpenerFreesItself)
{
    SilentServer silent;
    auto worker = Start({silent.Address()}, 2000);
    ASSERT_TRUE(PumpUntil([&] { return SmbOpener::Alive() > 0 && !window_.Statuses.empty() &&
                                       window_.Statuses.back() == silent.Address(); }));
    GSearchThread::Stop(std::move(worker));
    EXPECT_EQ(list_.Length(), 0);
}

}  // namespace
