// The walk of a folder tree: its hits, their order against the listings'
// order, links, unreadable and vanishing folders, skips, deep trees, folders
// met again and the depth limit.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "core/TempDir.h"
#include "core/Unprivileged.h"
#include "search/SearchNames.h"
#include "zul/core/FolderWalk.h"
#include "zul/core/FileDevice.h"
#include "zul/core/VDirectory.h"

namespace
{

namespace fs = std::filesystem;

struct Hit
{
    std::string path;
    bool folder;
    std::int64_t size;
    bool operator==(const Hit &) const = default;
};

void PrintTo(const Hit &hit, std::ostream *out)
{
    *out << (hit.folder ? "folder " : "file ") << hit.path << " " << hit.size;
}

// Walks root; with skipAfterFirst a skip is pending from the first hit on.
std::vector<Hit> Walk(const std::string &pattern, const std::string &root, bool skipAfterFirst = false)
{
    std::vector<Hit> hits;
    WalkHooks hooks;
    NamePattern compiled(pattern);
    hooks.Matches = [&](const std::string &name) { return compiled.Matches(name); };
    hooks.Found = [&](const WalkEntry &entry) { hits.push_back({entry.Path, entry.IsFolder, entry.Size}); };
    hooks.Skipping = [&] { return skipAfterFirst && !hits.empty(); };
    WalkFolder(root, hooks);
    return hits;
}

// The hits as a plain recursive walk over readdir finds them, matched with
// fnmatch: the reference the walk must agree with, order included.
void Reference(const std::string &pattern, const std::string &folder, std::vector<Hit> &hits)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::pair<std::string, bool>> entries;
    while (const dirent *entry = ::readdir(dir))
    {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        ::lstat((folder + "/" + name).c_str(), &info);
        entries.emplace_back(name, S_ISDIR(info.st_mode));
    }
    ::closedir(dir);
    for (const auto &[name, isFolder] : entries)
    {
        std::string path = folder + "/" + name;
        if (::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
        {
            struct stat info;
            // A link to a folder has no size of its own.
            bool file = !isFolder && ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
            std::int64_t size = file ? info.st_size : 0;
            hits.push_back({path, isFolder, size});
        }
        if (isFolder)
            Reference(pattern, path, hits);
    }
}

class FolderWalkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        dir_.Write("hit-top.txt", "12345");  // directly under the walk's root
        dir_.Write("hit dir/inner HIT.txt", "x");
        dir_.Write("hit dir/miss.txt", "x");
        dir_.Write("sub/deep/er/hit3.txt", std::string(3000, 'z'));
        dir_.Write("bad\xE9hit.bin", "ab");
        dir_.Write("locked/hit-secret.txt", "x");
        fs::create_directory_symlink("..", dir_ / "sub/loop-hit");    // a loop
        fs::create_directory_symlink("../hit dir", dir_ / "sub/tohit");  // a link to a folder
        // The tree must be readable by the unprivileged check, but not "locked".
        fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
        ::chmod((dir_ / "locked").c_str(), 0);
    }

    TempDir dir_;
};

TEST_F(FolderWalkTest, FindsWhatAPlainWalkFindsInListingOrderWithoutFollowingLinks)
{
    std::vector<Hit> expected;
    Reference("*hit*", dir_.Path(), expected);
    std::vector<Hit> hits = Walk("*hit*", dir_.Path());
    EXPECT_EQ(hits, expected);

    // The link to a folder is a hit of its own but is not entered; the loop
    // ends nothing.
    auto find = [&](const std::string &path) {
        return std::find_if(hits.begin(), hits.end(), [&](const Hit &hit) { return hit.path == path; });
    };
    ASSERT_NE(find(dir_ / "sub/loop-hit"), hits.end());
    EXPECT_FALSE(find(dir_ / "sub/loop-hit")->folder);
    EXPECT_EQ(find(dir_ / "sub/tohit/inner HIT.txt"), hits.end());
    // A matching folder comes before the hits inside it.
    EXPECT_LT(find(dir_ / "hit dir"), find(dir_ / "hit dir/inner HIT.txt"));
    EXPECT_EQ(find(dir_ / "sub/deep/er/hit3.txt")->size, 3000);
    EXPECT_NE(find(dir_ / "bad\xE9hit.bin"), hits.end());
    EXPECT_NE(find(dir_ / "hit-top.txt"), hits.end());
}

TEST_F(FolderWalkTest, UnreadableFolderIsPassedOverByAnOrdinaryUser)
{
    std::string root = dir_.Path();
    bool ok = AsUnprivileged([&] {
        std::vector<Hit> hits = Walk("*hit*", root);
        bool lockedListed = false, secretFound = false, otherFound = false;
        for (const Hit &hit : hits)
        {
            lockedListed |= hit.path == root + "/locked";
            secretFound |= hit.path.find("hit-secret") != std::string::npos;
            otherFound |= hit.path == root + "/sub/deep/er/hit3.txt";
        }
        return !lockedListed && !secretFound && otherFound;
    });
    EXPECT_TRUE(ok);
}

// Walks the whole tree; swap runs on every hit before the walk goes on.
std::vector<Hit> WalkAll(const std::string &root, const std::function<void(const WalkEntry &)> &swap)
{
    std::vector<Hit> hits;
    WalkHooks hooks;
    hooks.Matches = [](const std::string &) { return true; };
    hooks.Found = [&](const WalkEntry &entry) {
        hits.push_back({entry.Path, entry.IsFolder, entry.Size});
        swap(entry);
    };
    WalkFolder(root, hooks);
    return hits;
}

TEST_F(FolderWalkTest, VanishedFolderIsPassedOver)
{
    std::vector<Hit> hits = WalkAll(dir_.Path(), [](const WalkEntry &entry) {
        if (entry.IsFolder)
            fs::remove_all(entry.Path);  // gone before the walk enters it
    });
    EXPECT_FALSE(hits.empty());
    for (const Hit &hit : hits)
        EXPECT_EQ(hit.path.find(dir_ / "sub/"), std::string::npos) << hit.path;
}

TEST_F(FolderWalkTest, FolderSwappedForALinkDuringTheWalkIsNotFollowed)
{
    TempDir outside;
    outside.Write("outside-only.txt", "x");
    std::vector<Hit> hits = WalkAll(dir_.Path(), [&](const WalkEntry &entry) {
        // Listed as a folder, a link by the time the walk enters it.
        if (entry.IsFolder && entry.Name == "deep")
        {
            fs::rename(entry.Path, entry.Path + "-moved");
            fs::create_directory_symlink(outside.Path(), entry.Path);
        }
    });
    for (const Hit &hit : hits)
        EXPECT_EQ(hit.path.find("outside-only"), std::string::npos) << hit.path;
    EXPECT_TRUE(fs::is_symlink(dir_ / "sub/deep"));
}

TEST_F(FolderWalkTest, PendingSkipEndsEachLevelAfterItsFirstEntry)
{
    std::vector<Hit> all;
    Reference("*", dir_.Path(), all);
    std::vector<Hit> hits = Walk("*", dir_.Path(), true);
    // The first entry of the root and, while that is a folder, the first entry inside it.
    ASSERT_FALSE(hits.empty());
    std::vector<Hit> chain{all.front()};
    for (std::size_t i = 1; i < all.size() && chain.back().folder; ++i)
        chain.push_back(all[i]);
    EXPECT_EQ(hits, chain);
}

// A made-up chain of folders below the root "r": each holds a file "hit"
// and, above a bottom far below the limits the test sets (a walk that
// ignores them fails rather than hangs), a folder "d". The folder n levels
// below the root tells the identity id(n).
class ChainListing : public VDirectory
{
public:
    using Identity = std::function<std::optional<FolderKey>(std::size_t depth)>;
    explicit ChainListing(Identity id) : id_(std::move(id)) {}
    bool FirstEntry(const std::string &spec) override
    {
        depth_ = std::size_t(std::count(spec.begin(), spec.end(), 'd'));
        at_ = 0;
        return true;
    }
    bool FirstEntryAt(int, const std::string &, const std::string &path) override { return FirstEntry(path); }
    int TakeFolder() override { return -1; }
    bool NextEntry() override { return ++at_ < names_.size() && depth_ < 2000; }
    const std::string &EntryName() const override { return names_[at_]; }
    bool IsFolder() override { return names_[at_] == "d"; }
    std::int64_t EntrySize() override { return 0; }
    bool IsMountPoint() override { return false; }
    std::optional<FolderKey> FolderId() override { return id_(depth_); }

private:
    Identity id_;
    std::vector<std::string> names_{"hit", "d"};
    std::size_t depth_ = 0;
    std::size_t at_ = 0;
};

TEST(FolderWalk, FolderMetAgainIsNotEnteredAndTheDepthLimitEndsWhatIdentitiesCannot)
{
    using Key = VDirectory::FolderKey;
    const int Unlimited = WalkHooks().MaxDepth;
    struct Case
    {
        const char *what;
        ChainListing::Identity id;
        int maxDepth;
        std::size_t folders;  // walked, the root's included
    } cases[] = {
        {"a link to itself", [](std::size_t) { return Key{"v", 7}; }, Unlimited, 1},
        {"a link three levels up", [](std::size_t n) { return Key{"v", n % 3}; }, Unlimited, 3},
        {"no identities", [](std::size_t) { return std::optional<Key>(); }, 5, 6},
        {"one id on other volumes", [](std::size_t n) { return Key{std::to_string(n), 7}; }, 4, 5},
    };
    for (const Case &c : cases)
    {
        std::size_t hits = 0;
        WalkHooks hooks;
        hooks.NewListing = [&](const std::string &) { return std::make_unique<ChainListing>(c.id); };
        hooks.Matches = [](const std::string &name) { return name == "hit"; };
        hooks.Found = [&](const WalkEntry &) { hits++; };
        hooks.MaxDepth = c.maxDepth;
        WalkFolder("r", hooks);
        EXPECT_EQ(hits, c.folders) << c.what;
    }
}

// A folder chain deeper than the system's path limit, made and removed
// relative to each level's parent.
class DeepTree
{
public:
    DeepTree(const std::string &root, int levels) : root_(root)
    {
        int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
        for (int i = 0; i < levels && fd >= 0; ++i)
        {
            ::mkdirat(fd, "d", 0755);
            int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
        }
        if (fd >= 0)
        {
            ::close(::openat(fd, "deep-hit.txt", O_CREAT | O_WRONLY, 0644));
            ::close(fd);
        }
    }
    ~DeepTree()
    {
        // rm works through any depth; the removal of the test's folder would not.
        pid_t child = ::fork();
        if (child == 0)
        {
            ::execlp("rm", "rm", "-rf", (root_ + "/d").c_str(), static_cast<char *>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    }

private:
    std::string root_;
};

TEST(FolderWalk, TreeDeeperThanThePathLimitIsWalkedAndShownWhole)
{
    TempDir dir;
    constexpr int Levels = 5000;
    DeepTree tree(dir.Path(), Levels);
    std::vector<Hit> hits = Walk("deep-hit.txt", dir.Path());
    ASSERT_EQ(hits.size(), 1u);
    std::string expected = dir.Path();
    for (int i = 0; i < Levels; ++i)
        expected += "/d";
    EXPECT_EQ(hits[0].path, expected + "/deep-hit.txt");
}

}  // namespace
