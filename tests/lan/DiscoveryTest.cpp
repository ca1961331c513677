// A search with discovery in a network of its own (lan-namespace.sh): one
// Samba server announced through Avahi, another found only by WS-Discovery,
// and a server found several ways.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "core/DieWithParent.h"
#include "search/GSearchThread.h"
#include "search/SambaServer.h"
#include "search/SearchTestApp.h"
#include "search/WsdResponder.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GList.h"
#include "zul/gui/GListItem.h"

namespace
{

// Announces a port as an SMB service through Avahi while it lives.
class AvahiPublication
{
public:
    // Forks a child that turns into avahi-publish. The service stays announced just as long as
    // that process runs, so the destructor ends it. When the fork fails, pid_ is -1 and nothing is
    // announced.
    explicit AvahiPublication(int port)
    {
        std::string text = std::to_string(port);
        // Taken before the fork, as getpid() in the child would give the child's own id.
        // DieWithParent() needs the parent's.
        const pid_t self = ::getpid();
        pid_ = ::fork();
        if (pid_ == 0)
        {
            // Comes before the exec, while this program's code still runs in the child. Should the
            // exec fail, _exit() ends the child without running the exit handlers it inherited
            // from the test program.
            DieWithParent(self);
            ::execlp("avahi-publish", "avahi-publish", "-s", "tarvel-nas", "_smb._tcp", text.c_str(),
                     static_cast<char *>(nullptr));
            ::_exit(127);
        }
    }
    ~AvahiPublication()
    {
        // A pid of -1 must not reach kill(), which would signal every process this one may signal.
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGTERM);
        // Waiting reaps the child and makes sure the announcement's owner is gone before the next
        // test starts.
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // True once avahi-browse resolves the service.
    bool Announced() const
    {
        // With -p a resolved service is printed on a line starting with "=", one merely seen on a
        // line starting with "+". The pipeline's status is grep's, so 0 means such a line names
        // the service.
        return std::system("avahi-browse -rpt _smb._tcp 2>/dev/null | grep -q '^=.*tarvel-nas'") == 0;
    }

private:
    pid_t pid_ = -1;
};

class DiscoveryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves out the test's body, but TearDown() still runs. It passes at once, as
        // no search was started.
        if (!std::getenv("TARVEL_LAN"))
            GTEST_SKIP() << "needs a network namespace of its own (run as root through lan-namespace.sh)";
        if (SambaServer::Program().empty())
            GTEST_SKIP() << "Samba's smbd is not installed (package samba)";
        // Each server holds one file that "*hit*" matches, so every row in the list stands for one
        // search of one server.
        announced_.Write("announced-hit.txt");
        probed_.Write("probed-hit.txt");
        ASSERT_TRUE(announced_.Start()) << announced_.Error();
        ASSERT_TRUE(probed_.Start()) << probed_.Error();
        window_.Create();
        for (const char *column : {"Name", "Dir", "Size"})
            list_.AddColumn(column, 100);
    }
    // The search threads were given pointers to list_ and window_, so they must be gone before the
    // fixture's members are destroyed.
    void TearDown() override { EXPECT_TRUE(PumpUntil([] { return GSearchThread::Alive() == 0; })); }

    // With no servers named, discovery is the sole source of servers. The default limit is the one
    // a fresh WsdTarget carries.
    std::unique_ptr<GSearchThread> Start(std::vector<std::string> servers, int discoveryLimitMs = WsdTarget().LimitMs)
    {
        SearchOptions options;
        options.Discover = true;
        options.Discovery.LimitMs = discoveryLimitMs;
        options.Servers = std::move(servers);
        return std::make_unique<GSearchThread>("*hit*", &list_, &window_, SEARCH_SHARES, std::move(options));
    }
    // Looks at the last status alone, so a status arriving after "Finished" makes this false
    // again.
    bool Finished() const { return !window_.Statuses.empty() && window_.Statuses.back() == "Finished"; }
    // Text column 1 is "Dir". The rows are sorted because servers may answer in any order, and
    // duplicates are kept so that a server searched twice shows up.
    std::vector<std::string> Dirs()
    {
        std::vector<std::string> dirs;
        for (int i = 0; i < list_.Length(); ++i)
            dirs.push_back(list_.ItemAt(i)->GetTextCopy(1));
        std::sort(dirs.begin(), dirs.end());
        return dirs;
    }

    // Members are built in this order, so the application exists before the window and the list.
    GApp *app_ = TestApp();
    SambaServer announced_;
    // WS-Discovery gives a host, no port: this one serves on the standard port.
    SambaServer probed_{445};
    StatusWindow window_;
    GList list_{8, 0, 0, 300, 200};
};

TEST_F(DiscoveryTest, FindsAnAnnouncedAndAProbedServerWithoutSetup)
{
    AvahiPublication publication(announced_.Port());
    // The search must not start earlier, or it could look for services before this one can be
    // resolved.
    ASSERT_TRUE(PumpUntil([&] { return publication.Announced(); }));
    WsdResponder responder({WsdAnswer("wsdd-computer.xml")}, true);
    ASSERT_NE(responder.Port(), 0);
    auto worker = Start({});
    ASSERT_TRUE(PumpUntil([&] { return Finished(); })) << testing::PrintToString(window_.Statuses);
    // The announced server's address carries its port. The probed one is expected without a port,
    // as it serves on 445.
    std::vector<std::string> both = {announced_.Address() + "/pub", "smb://127.0.0.1/pub"};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(Dirs(), both)
        << testing::PrintToString(window_.Statuses);
    GSearchThread::Stop(std::move(worker));
}

// One server is both announced and named with a trailing slash. The expected list has a single
// entry, so a second search of it would add a row and fail the comparison. The other server runs
// too, but no responder announces it here.
TEST_F(DiscoveryTest, AServerFoundSeveralWaysIsSearchedOnce)
{
    AvahiPublication publication(announced_.Port());
    ASSERT_TRUE(PumpUntil([&] { return publication.Announced(); }));
    // Named by the user too, in another spelling.
    auto worker = Start({"smb://127.0.0.1:" + std::to_string(announced_.Port()) + "/"});
    ASSERT_TRUE(PumpUntil([&] { return Finished(); })) << testing::PrintToString(window_.Statuses);
    EXPECT_EQ(Dirs(), std::vector<std::string>{announced_.Address() + "/pub"})
        << testing::PrintToString(window_.Statuses);
    GSearchThread::Stop(std::move(worker));
}

// Discovery runs beside the walk, never before it: a named server's files are
// found while nobody has answered the probe yet, and Stop ends the wait.
TEST_F(DiscoveryTest, NamedServersAreSearchedWhileDiscoveryWaitsForAnswers)
{
    // 600'000 ms is ten minutes, so discovery is still waiting when the first row arrives.
    auto worker = Start({announced_.Address()}, 600'000);
    ASSERT_TRUE(PumpUntil([&] { return list_.Length() == 1; })) << testing::PrintToString(window_.Statuses);
    EXPECT_EQ(list_.ItemAt(0)->GetTextCopy(1), announced_.Address() + "/pub");
    EXPECT_FALSE(Finished());
    // Stop has to cut that long wait short. TearDown() then checks that the thread really ended.
    GSearchThread::Stop(std::move(worker));
}

TEST_F(DiscoveryTest, WithoutAnAvahiDaemonDiscoveryIsQuietlySkipped)
{
    // A bus address where no daemon listens.
    std::string bus = std::getenv("DBUS_SYSTEM_BUS_ADDRESS") ? std::getenv("DBUS_SYSTEM_BUS_ADDRESS") : "";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    // Forked after the variable was changed, so avahi-publish inherits the dead bus address as
    // well.
    AvahiPublication publication(announced_.Port());
    auto worker = Start({});
    // The result is kept and checked only after the variable is set again: a failing ASSERT
    // returns at once and would leave the dead address to later tests.
    bool finished = PumpUntil([&] { return Finished(); });
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", bus.c_str(), 1);
    ASSERT_TRUE(finished) << testing::PrintToString(window_.Statuses);
    EXPECT_EQ(list_.Length(), 0);
    GSearchThread::Stop(std::move(worker));
}

}  // namespace
