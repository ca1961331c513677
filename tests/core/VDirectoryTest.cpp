/*
 * Tests walking a folder with a cursor: FirstEntry opens the folder and stands on the first match,
 * NextEntry moves on, and both return false when there is no entry to stand on. ListAll turns that
 * loop into a map that the tests can query by name. The fixture builds a new tree for each test,
 * with links and a locked folder among plain files. Checks that depend on permissions go through
 * AsUnprivileged, because root is not held back by them.
 */
#include "zul/core/VDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>

#include "core/TempDir.h"
#include "core/Unprivileged.h"

namespace
{

struct Seen
{
    bool folder;
    // Set to -1 when ListAll was told to leave sizes out.
    std::int64_t size;
};

// Results are keyed by name because the system returns folder entries in no fixed order. With
// sizes false EntrySize is not called, which matters where entries cannot be stat'ed.
std::map<std::string, Seen> ListAll(VDirectory &listing, const std::string &spec, bool sizes = true)
{
    std::map<std::string, Seen> seen;
    for (bool more = listing.FirstEntry(spec); more; more = listing.NextEntry())
        seen[listing.EntryName()] = {listing.IsFolder(), sizes ? listing.EntrySize() : -1};
    return seen;
}

// files, a sub-folder, a dangling link, a link to a folder, a locked folder
class VDirectoryTest : public testing::Test
{
protected:
    // Puts eight entries at the top, the number the tests count on: three files, two folders and
    // three links. The file sub/inner.txt lies one level down.
    void SetUp() override
    {
        dir.Write("a.txt", "hello");
        dir.Write("photo.JPG", std::string(3000, 'p'));
        dir.Write("Makefile", "all:");
        dir.Write("sub/inner.txt", "i");
        std::filesystem::create_directory(dir / "locked");
        ::chmod((dir / "locked").c_str(), 0);
        std::filesystem::create_symlink(dir / "missing", dir / "dangling");
        std::filesystem::create_symlink(dir / "sub", dir / "sublink");
        std::filesystem::create_symlink(dir / "a.txt", dir / "alink");
    }

    TempDir dir;
    VDirectory listing;
};

TEST_F(VDirectoryTest, ListsEveryEntryWithTypesAndSizes)
{
    // The pattern "*.*" takes names without a dot too, so Makefile and the folders count.
    std::map<std::string, Seen> seen = ListAll(listing, dir / "*.*");
    ASSERT_EQ(seen.size(), 8u) << "no '.' or '..', names without a dot included";
    EXPECT_FALSE(seen["a.txt"].folder);
    EXPECT_EQ(seen["a.txt"].size, 5);
    EXPECT_EQ(seen["photo.JPG"].size, 3000);
    EXPECT_EQ(seen["Makefile"].size, 4);
    EXPECT_TRUE(seen["sub"].folder);
    EXPECT_EQ(seen["sub"].size, 0);
    EXPECT_TRUE(seen["locked"].folder);
    EXPECT_FALSE(seen["dangling"].folder);
    // The link's target does not exist, so there is no size to report and 0 stands in for it.
    EXPECT_EQ(seen["dangling"].size, 0);
    EXPECT_FALSE(seen["sublink"].folder) << "a link to a folder is not walked into";
    EXPECT_EQ(seen["alink"].size, 5) << "a link to a file has its target's size";
}

TEST_F(VDirectoryTest, ListingPatternsSelectEntries)
{
    struct Case
    {
        std::string spec;
        std::size_t count;
    };
    // A folder's path without a pattern, with or without a closing slash, lists what is in it.
    // Case is ignored: "*.jpg" finds photo.JPG. The same object serves all the specs in turn, so a
    // new FirstEntry has to start cleanly after the previous listing.
    const Case cases[] = {
        {dir / "*", 8},   {dir.Path(), 8},      {dir.Path() + "/", 8}, {dir / "*.txt", 1},
        {dir / "*.jpg", 1}, {dir / "?.txt", 1}, {dir / "sub", 1},      {dir / "sub/*.*", 1},
        {dir / "a.txt", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ListAll(listing, c.spec).size(), c.count) << c.spec;
    // FirstEntry returns false alike for a pattern without a match, a folder that does not exist
    // and an empty spec.
    EXPECT_FALSE(listing.FirstEntry(dir / "*.none"));
    EXPECT_FALSE(listing.FirstEntry(dir / "missing/*.*"));
    EXPECT_FALSE(listing.FirstEntry(""));
}

TEST_F(VDirectoryTest, UnreadableFolderFailsToOpen)
{
    ::chmod(dir.Path().c_str(), 0755);
    // The top folder was created by mkdtemp with mode 0700. It is opened to 0755 first, or the
    // ordinary user would be stopped there and the locked folder would not be put to the test.
    std::string locked = dir / "locked/*.*";
    EXPECT_TRUE(AsUnprivileged([&] {
        // The check may run in a forked child, whose memory the parent does not see. It therefore
        // uses its own object and folds its findings into one bool; a failed EXPECT in the child
        // would not reach the test's result.
        VDirectory own;
        return !own.FirstEntry(locked) && own.EntryName().empty() && !own.NextEntry();
    }));
}

// In a folder that may be read but not searched (no x permission) no entry
// can be stat'ed; the listing still knows which entries are folders because
// it takes their type from the listing itself.
TEST_F(VDirectoryTest, TypesNeedNoStat)
{
    ::chmod(dir.Path().c_str(), 0755);
    std::filesystem::create_directory(dir / "readonly");
    // The contents are made before the mode drops to 0444, since creating entries in a folder
    // needs its search permission.
    dir.Write("readonly/file", "12345");
    std::filesystem::create_directory(dir / "readonly/folder");
    ::chmod((dir / "readonly").c_str(), 0444);
    std::string spec = dir / "readonly/*";
    EXPECT_TRUE(AsUnprivileged([&] {
        VDirectory own;
        // Sizes are left out because getting them would need the stat that this folder forbids.
        std::map<std::string, Seen> seen = ListAll(own, spec, false);
        return seen.size() == 2 && seen["folder"].folder && !seen["file"].folder;
    }));
}

TEST_F(VDirectoryTest, EndListingStopsAndTheObjectCanBeReused)
{
    ASSERT_TRUE(listing.FirstEntry(dir / "*"));
    // Ending a running listing succeeds once. After that there is nothing to move on to and
    // nothing to end, until FirstEntry starts again.
    EXPECT_TRUE(listing.EndListing());
    EXPECT_FALSE(listing.NextEntry());
    EXPECT_FALSE(listing.EndListing());
    EXPECT_EQ(ListAll(listing, dir / "sub/*").size(), 1u);
    // The folder sub has a single entry, so the path expected next does not depend on listing
    // order.
    ASSERT_TRUE(listing.FirstEntry(dir / "sub/*"));
    EXPECT_EQ(listing.FullPath(), dir / "sub/inner.txt");
    EXPECT_FALSE(listing.IsMountPoint());
}

TEST_F(VDirectoryTest, FolderIdIsTheSameThroughALinkAndDiffersBetweenFolders)
{
    // The id belongs to the folder being listed and not to the current entry, so it is taken while
    // the listing is still open.
    auto idOf = [](const std::string &spec) {
        VDirectory own;
        return own.FirstEntry(spec) ? own.FolderId() : std::nullopt;
    };
    std::optional<VDirectory::FolderKey> sub = idOf(dir / "sub/*"), top = idOf(dir / "*");
    ASSERT_TRUE(sub && top);
    EXPECT_EQ(idOf(dir / "sublink/*"), sub);
    EXPECT_NE(sub, top);
    struct stat info;
    ASSERT_EQ(::stat((dir / "sub").c_str(), &info), 0);
    // An inode number is unique within one file system only, so the key also carries the device
    // number, as text.
    EXPECT_EQ(sub->Volume, std::to_string(info.st_dev));
    EXPECT_EQ(sub->Id, info.st_ino);
    EXPECT_FALSE(listing.FolderId()) << "nothing is being listed";
}

TEST(VDirectory, MountPointsAreTold)
{
    VDirectory listing;
    // Stays false if no entry is called "proc", so the check after the loop fails in that case as
    // well. The check on "usr" runs only where that entry exists.
    bool proc = false;
    for (bool more = listing.FirstEntry("/*"); more; more = listing.NextEntry())
    {
        if (listing.EntryName() == "proc")
            proc = listing.IsMountPoint();
        if (listing.EntryName() == "usr")
        {
            EXPECT_FALSE(listing.IsMountPoint());
        }
    }
    EXPECT_TRUE(proc);
}

}  // namespace
