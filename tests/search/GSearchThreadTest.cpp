// The worker with a real list and window: rows and their columns, status
// texts, and Stop and Skip at any moment, also while the walk is blocked.
#include <atomic>
#include <chrono>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <random>

#include <gtest/gtest.h>

#include "core/TempDir.h"
#include "search/GSearchItem.h"
#include "search/GSearchThread.h"
#include "search/SearchTestApp.h"
#include "search/SmbContext.h"
#include "zul/core/VDirectory.h"
#include "zul/core/ZulPaths.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GList.h"

namespace
{

// What a list row shows, in column order. The defaulted equality lets a test compare whole vectors
// of rows in one EXPECT_EQ.
struct Row
{
    std::string name, dir, size;
    bool operator==(const Row &) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in Row's namespace;
// otherwise a failed comparison prints raw bytes.
void PrintTo(const Row &row, std::ostream *out)
{
    *out << "[" << row.name << "|" << row.dir << "|" << row.size << "]";
}

// Copies the texts of columns 0 to 2 in list order, so the result can still be compared after the
// list has changed.
std::vector<Row> Rows(GList &list)
{
    std::vector<Row> rows;
    for (int i = 0; i < list.Length(); ++i)
    {
        GListItem *item = list.ItemAt(i);
        rows.push_back({item->GetTextCopy(0), item->GetTextCopy(1), item->GetTextCopy(2)});
    }
    return rows;
}

class SearchWorkerTest : public testing::Test
{
protected:
    // The columns are added in the order in which Rows reads them: name 0, folder 1, size 2.
    void SetUp() override
    {
        window_.Create();
        for (const char *column : {"Name", "Dir", "Size"})
            list_.AddColumn(column, 100);
    }
    // GoogleTest calls this before it destroys the fixture's members, so a worker gets its chance
    // to end while the list, window and folder still exist. Alive() is static: a worker left over
    // here would also be counted in the next test.
    void TearDown() override { EXPECT_TRUE(PumpUntil([] { return GSearchThread::Alive() == 0; })); }

    // Searches the test's own folder unless the options name other roots. The caller keeps the
    // worker and ends it by moving it into GSearchThread::Stop.
    std::unique_ptr<GSearchThread> Start(const std::string &pattern, SearchOptions options = {})
    {
        if (options.LocalRoots.empty())
            options.LocalRoots = {dir_.Path()};
        return std::make_unique<GSearchThread>(pattern, &list_, &window_, SEARCH_LOCAL, std::move(options));
    }
    // Looks only at the newest status, so a test that starts a second worker must clear Statuses
    // first, or the old "Finished" ends its wait at once.
    bool Finished() const { return !window_.Statuses.empty() && window_.Statuses.back() == "Finished"; }

    // Members are built in declaration order, so TestApp() runs ahead of the constructors of
    // window_ and list_.
    GApp *app_ = TestApp();  // before the widgets
    TempDir dir_;
    StatusWindow window_;
    GList list_{8, 0, 0, 300, 200};
};

TEST_F(SearchWorkerTest, RowsShowNameFolderAndSizeOfEachHit)
{
    dir_.Write("hit dir/a.txt", "x");
    dir_.Write("hit-top.txt", "12345");
    dir_.Write("bad\xE9hit.bin", "ab");
    auto worker = Start("*hit*");
    ASSERT_TRUE(PumpUntil([&] { return Finished(); }));
    std::vector<Row> rows = Rows(list_);
    // Hits arrive in the order the file system lists them, which is not fixed. The folder's row
    // has an empty name, so its key starts with "/" and sorts before "bad" and "hit".
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.name + a.dir < b.name + b.dir; });
    // Only an entry's own name is matched: "hit dir" is a hit, the a.txt inside it is not. The
    // lone byte E9 is not valid UTF-8 and is shown as U+FFFD, the bytes EF BF BD.
    std::vector<Row> expected = {
        {"", dir_ / "hit dir", ""},
        {"bad\xEF\xBF\xBDhit.bin", dir_.Path(), FormatSize(2)},
        {"hit-top.txt", dir_.Path(), FormatSize(5)},
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(window_.Statuses, (std::vector<std::string>{"Searching local disks...", "Finished"}));
    // The newest hit is the selected one.
    EXPECT_EQ(list_.GetSelected(), list_.ItemAt(list_.Length() - 1));
    GSearchThread::Stop(std::move(worker));
}

TEST(SearchItem, ColumnsAndWhatADoubleClickOpens)
{
    struct Case
    {
        std::string path;
        bool folder;
        std::int64_t size;
        Row row;
        // A folder opens itself, a file the folder that holds it, which for "/vmlinuz" is "/" and
        // not an empty path. The target keeps the original bytes and escapes, while the columns
        // show them readably: "a%20b" stays in the target but reads "a b" in the row.
        std::string target;
    } cases[] = {
        {"/vmlinuz", false, 10, {"vmlinuz", "/", FormatSize(10)}, "/"},
        {"/home/u/big.iso", false, 5'000'000'000, {"big.iso", "/home/u", FormatSize(5'000'000'000)}, "/home/u"},
        {"/home/u/hit dir", true, 0, {"", "/home/u/hit dir", ""}, "/home/u/hit dir"},
        {"/d\xE9j\xE0/f", false, 1, {"f", "/d\xEF\xBF\xBDj\xEF\xBF\xBD", FormatSize(1)}, "/d\xE9j\xE0"},
        {"smb://srv/share/a%20b/c%23.txt", false, 3, {"c#.txt", "smb://srv/share/a b", FormatSize(3)},
         "smb://srv/share/a%20b"},
        {"smb://srv/share/x%25", true, 0, {"", "smb://srv/share/x%", ""}, "smb://srv/share/x%25"},
    };
    for (const Case &c : cases)
    {
        GSearchItem item(c.path, c.folder, c.size);
        EXPECT_EQ(Row({item.GetTextCopy(0), item.GetTextCopy(1), item.GetTextCopy(2)}), c.row) << c.path;
        EXPECT_EQ(item.Target(), c.target) << c.path;
    }
    // The table builds its sizes with FormatSize too, so it would not notice a wrong unit; this
    // line pins the unit down.
    EXPECT_EQ(FormatSize(5'000'000'000).find("GB") != std::string::npos, true);
}

TEST_F(SearchWorkerTest, EmptyPatternAndNoScopeFinishAtOnce)
{
    dir_.Write("a.txt");
    auto empty = Start("");
    ASSERT_TRUE(PumpUntil([&] { return Finished(); }));
    GSearchThread::Stop(std::move(empty));
    // Without this the first worker's "Finished" would satisfy the next wait before the second
    // worker has done anything.
    window_.Statuses.clear();
    auto none = std::make_unique<GSearchThread>("*", &list_, &window_, 0);
    ASSERT_TRUE(PumpUntil([&] { return Finished(); }));
    EXPECT_EQ(window_.Statuses, std::vector<std::string>{"Finished"});
    // The list is not emptied between the two workers, so this covers both of them.
    EXPECT_EQ(list_.Length(), 0);
    GSearchThread::Stop(std::move(none));
}

TEST_F(SearchWorkerTest, StopAndSkipAtRandomMomentsLeaveNothingBehind)
{
    // A full walk for "*" has 1040 hits here: 20 folders f, 20 folders g and 1000 files.
    for (int folder = 0; folder < 20; ++folder)
    {
        for (int file = 0; file < 50; ++file)
            dir_.Write("f" + std::to_string(folder) + "/g/file" + std::to_string(file), "x");
    }
    // The fixed seed repeats the same skips and pauses in each run; only the thread timing
    // differs.
    std::mt19937 random(13);
    for (int round = 0; round < 40; ++round)
    {
        list_.Empty();
        window_.Statuses.clear();
        auto worker = Start("*");
        // Asks for 0 to 2 skips, each after a short turn of the event loop, so that they meet the
        // walk at different points.
        for (int skips = random() % 3; skips > 0; --skips)
        {
            PumpEvents(random() % 5);
            worker->SkipCount++;
        }
        PumpEvents(random() % 10);
        GSearchThread::Stop(std::move(worker));
        // The counts are taken right after Stop and compared after more events have run, so a row
        // or status still queued at that moment would show up as a difference.
        int rows = list_.Length();
        std::size_t statuses = window_.Statuses.size();
        PumpEvents(20);
        EXPECT_EQ(list_.Length(), rows) << "a row arrived after Stop, round " << round;
        EXPECT_EQ(window_.Statuses.size(), statuses) << "a status arrived after Stop, round " << round;
    }
}

// A network whose browse list names a server like its workgroup: the server's
// address is the workgroup's, which lists the same server again.
TEST_F(SearchWorkerTest, AContainerThatListsItselfIsWalkedOnce)
{
    using Kind = SmbEntry::Kind;
    const std::map<std::string, std::vector<SmbEntry>> network = {
        {"smb://", {{Kind::WORKGROUP, "WG", 0}}},
        {"smb://WG", {{Kind::SERVER, "WG", 0}, {Kind::SERVER, "FS", 0}}},
        {"smb://FS", {}},
    };
    // Shared with the callback by value, because the callback runs for the worker and must not
    // depend on this function's locals.
    auto listed = std::make_shared<std::atomic<int>>(0);
    SearchOptions options;
    options.ListContainer = [network, listed](const std::string &url, std::vector<SmbEntry> &entries) {
        // Bounded here, so that a walk without end ends all the same.
        if (++*listed > 50 || !network.contains(url))
            return ENOENT;
        entries = network.at(url);
        return 0;
    };
    // Built directly, since Start always searches with SEARCH_LOCAL.
    auto worker = std::make_unique<GSearchThread>("*", &list_, &window_, SEARCH_SHARES, std::move(options));
    ASSERT_TRUE(PumpUntil([&] { return Finished(); })) << testing::PrintToString(window_.Statuses);
    EXPECT_EQ(listed->load(), 3);
    EXPECT_EQ(std::count(window_.Statuses.begin(), window_.Statuses.end(), "smb://FS"), 1)
        << testing::PrintToString(window_.Statuses);
    GSearchThread::Stop(std::move(worker));
}

// A network whose browse list comes only after a named server has been
// listed, as a browse list asked for by broadcast comes late: the named
// server's walk must not wait for it, and what the list names is walked after.
TEST_F(SearchWorkerTest, NamedServersAreWalkedWhileTheBrowseListIsRead)
{
    using Kind = SmbEntry::Kind;
    // State shared by the listing callbacks, read and written there under the mutex.
    struct Network
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool namedListed = false;
        bool listWaited = false;  // the browse list came after the named server
    };
    auto network = std::make_shared<Network>();
    SearchOptions options;
    options.Servers = {"named"};
    options.OpenerLimitMs = 60000;
    options.ListContainer = [network](const std::string &url, std::vector<SmbEntry> &entries) {
        std::unique_lock lock(network->mutex);
        if (url == "smb://")
        {
            // Bounded, so that a walk that waits for the list first fails in seconds.
            network->listWaited =
                network->changed.wait_for(lock, std::chrono::seconds(5), [&] { return network->namedListed; });
            entries = {{Kind::SERVER, "browsed", 0}};
            return 0;
        }
        network->namedListed = network->namedListed || url == "smb://named";
        network->changed.notify_all();
        return 0;
    };
    auto worker = std::make_unique<GSearchThread>("*", &list_, &window_, SEARCH_SHARES, std::move(options));
    ASSERT_TRUE(PumpUntil([&] { return Finished(); })) << testing::PrintToString(window_.Statuses);
    EXPECT_TRUE(network->listWaited);
    const std::vector<std::string> statuses = {"Searching shares...", "smb://named", "smb://browsed", "Finished"};
    EXPECT_EQ(window_.Statuses, statuses);
    GSearchThread::Stop(std::move(worker));
}

// A listing that blocks in FirstEntry until released, like a folder on a
// dead network mount, and then offers one matching entry.
struct Gate
{
    // Guards both flags: the listing sets entered, the test sets released.
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false;
};

class BlockedListing : public VDirectory
{
public:
    explicit BlockedListing(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    bool FirstEntry(const std::string &) override
    {
        std::unique_lock lock(gate_->mutex);
        gate_->entered = true;
        gate_->changed.notify_all();
        // This wait has no time limit, so a test must set released on every path, or the worker
        // never ends and TearDown fails.
        gate_->changed.wait(lock, [&] { return gate_->released; });
        return true;
    }
    bool NextEntry() override { return false; }
    const std::string &EntryName() const override { return name_; }
    bool IsFolder() override { return false; }
    std::int64_t EntrySize() override { return 1; }

private:
    std::shared_ptr<Gate> gate_;
    // Matches "*", so it would become a row if hits found after Stop were still delivered.
    std::string name_ = "late-hit";
};

TEST_F(SearchWorkerTest, StopLeavesABlockedWorkerToEndOnItsOwnAndDropsItsHits)
{
    auto gate = std::make_shared<Gate>();
    SearchOptions options;
    options.NewLocalListing = [gate] { return std::make_unique<BlockedListing>(gate); };
    auto worker = Start("*", options);
    // The result is only stored here and checked after Stop, with an EXPECT that does not return,
    // so the gate is opened even when the worker never got this far.
    bool entered = PumpUntil([&] {
        std::lock_guard lock(gate->mutex);
        return gate->entered;
    });
    // What the worker posted before it blocked is shown; nothing after Stop is.
    EXPECT_TRUE(PumpUntil([&] { return !window_.Statuses.empty(); }));
    // The gate is still shut, so a Stop that joined the thread would hang here.
    GSearchThread::Stop(std::move(worker));
    EXPECT_TRUE(entered);
    EXPECT_EQ(GSearchThread::Alive(), 1) << "the blocked worker lives on, detached";
    {
        std::lock_guard lock(gate->mutex);
        gate->released = true;
        gate->changed.notify_all();
    }
    EXPECT_TRUE(PumpUntil([] { return GSearchThread::Alive() == 0; }));
    // Gives anything the released worker may have posted time to arrive before the list and
    // statuses are checked.
    PumpEvents(50);
    EXPECT_EQ(list_.Length(), 0);
    EXPECT_EQ(window_.Statuses, std::vector<std::string>{"Searching local disks..."});
}

}  // namespace
