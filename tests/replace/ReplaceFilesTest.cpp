// The files a replacement takes: masks, order, and a tree that holds links
// out of it, special files named like sources, and a folder swapped for a
// link after it was listed.
#include "replace/ReplaceFiles.h"

#include "core/TempDir.h"
#include "replace/FileReplacer.h"
#include "replace/Tmpfs.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Names = std::vector<std::string>;

// Keeps the order of the listing, so a comparison with its result checks the order of the files as
// well as which ones were taken.
Names PathsOf(const FileListing &listing)
{
    Names paths;
    for (const ListedFile &file : listing.Files)
        paths.push_back(file.Path);
    return paths;
}

// Binding is what creates the socket's entry in the folder, and closing the descriptor does not
// remove it. The zeroed address supplies the terminating zero, since at most one byte less than
// sun_path holds is copied into it.
void MakeSocket(const std::string &path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
}

class ReplaceFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        tree.Write("main.cpp", "old");
        tree.Write("main.h", "old");
        tree.Write("Makefile", "old");
        tree.Write("src/b.CPP", "old");
        tree.Write("src/a.cpp", "old");
        tree.Write("src/deep/er/z.h", "old");
        outside.Write("config.h", "precious old");
        // Resolved from src, so the first ".." is the tree and the second its parent. The link
        // works only because both temporary folders lie in the same parent.
        fs::create_symlink("../../" + fs::path(outside.Path()).filename().string() + "/config.h",
                           tree / "src/config.h");  // relative, out of the tree
        // Following this link would take main.cpp a second time under another name.
        fs::create_symlink(tree / "main.cpp", tree / "inside-link.cpp");
        fs::create_directory_symlink(outside.Path(), tree / "outlink");
        // A link back to the top of the tree: a walk that followed folder links would go round in
        // it.
        fs::create_directory_symlink(tree.Path(), tree / "src/loop");
        ASSERT_EQ(::mkfifo((tree / "fifo.h").c_str(), 0666), 0);
        MakeSocket(tree / "socket.cpp");
        // Making a device node takes privileges, so the number of special files depends on who
        // runs the tests.
        if (::geteuid() == 0) {
            ASSERT_EQ(::mknod((tree / "null.h").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        }
    }

    FileListing List(const Names &masks) { return ListFilesToReplace(tree.Path(), masks, nullptr); }

    TempDir tree, outside;
};

TEST_F(ReplaceFilesTest, RegularFilesOnlyGroupedByFolderLinksAndSpecialsCounted)
{
    FileListing listing = List({"*.cpp", "*.h"});
    EXPECT_TRUE(listing.Listed);
    EXPECT_EQ(PathsOf(listing), (Names{tree / "main.cpp", tree / "main.h", tree / "src/a.cpp", tree / "src/b.CPP",
                                       tree / "src/deep/er/z.h"}));
    // Folder is relative to the listed root and Name is the last part alone, which is how the run
    // later opens a file: folder first, then name.
    EXPECT_EQ(listing.Files[2].Folder, "src");
    EXPECT_EQ(listing.Files[2].Name, "a.cpp");
    // Only links whose own names match a mask count here; the folder links outlink and src/loop do
    // not add to the number.
    EXPECT_EQ(listing.Links, 2) << "src/config.h and inside-link.cpp";
    EXPECT_EQ(listing.Special, ::geteuid() == 0 ? 3 : 2) << "FIFO, socket and device";
}

TEST_F(ReplaceFilesTest, MaskEdgesAndAMissingFolder)
{
    // A mask without wildcards has to equal the name, and "?" stands for exactly one character:
    // a.cpp fits "?.cpp", main.cpp does not.
    EXPECT_EQ(PathsOf(List({"Makefile"})), Names{tree / "Makefile"});
    EXPECT_EQ(PathsOf(List({"?.cpp"})), (Names{tree / "src/a.cpp", tree / "src/b.CPP"}));
    EXPECT_TRUE(List({"*.none"}).Files.empty());
    EXPECT_FALSE(ListFilesToReplace(tree / "none", {"*"}, nullptr).Listed);
}

// A whole run as the worker makes it: nothing outside the tree changes, and
// the run neither blocks on the FIFO nor writes through the links.
TEST_F(ReplaceFilesTest, ARunChangesNothingOutsideTheTree)
{
    FileListing listing = List({"*.cpp", "*.h"});
    UniqueFd root(OpenFolder(tree.Path()));
    FolderCursor folders(root.Get());
    FileReplacer replacer({"old", "new", true, true}, true, ".bak");
    // Each listed file holds just the word "old", so anything but REPLACED means that a regular
    // file was refused.
    for (const ListedFile &file : listing.Files)
        EXPECT_EQ(replacer.Process(folders.Open(file.Folder), file.Name, &file.Id, file.Path).Outcome,
                  FileOutcome::REPLACED) << file.Path;
    EXPECT_EQ(TempDir::Contents(outside / "config.h"), "precious old");
    EXPECT_EQ(TempDir::Contents(tree / "src/deep/er/z.h"), "new");
    EXPECT_TRUE(fs::is_symlink(tree / "src/config.h"));
    Names outsideNames;
    for (const auto &entry : fs::directory_iterator(outside.Path()))
        outsideNames.push_back(entry.path().filename().string());
    EXPECT_EQ(outsideNames, Names{"config.h"}) << "no backup or temporary file went outside";
}

TEST_F(ReplaceFilesTest, FolderSwappedForALinkAfterTheListingIsNotWrittenThrough)
{
    FileListing listing = List({"*.h"});
    // The same relative path now exists outside, so an open that followed the swapped link would
    // succeed and reach a real file.
    outside.Write("deep/er/z.h", "precious old");
    fs::rename(tree / "src/deep", tree / "src/deep-moved");
    fs::create_directory_symlink(outside / "deep", tree / "src/deep");
    UniqueFd root(OpenFolder(tree.Path()));
    FolderCursor folders(root.Get());
    EXPECT_LT(folders.Open("src/deep/er"), 0);
    // A refused folder does not spoil the cursor: the next folder of the same run still opens.
    EXPECT_GE(folders.Open("src"), 0);
    EXPECT_EQ(TempDir::Contents(outside / "deep/er/z.h"), "precious old");
}

TEST(ReplaceFiles, LinkToAnotherFileSystemIsNotFollowed)
{
    Tmpfs disk;
    SKIP_UNLESS_MOUNTED(disk);
    TempDir tree;
    // The unnamed stream is closed at the end of the statement, so the content is there before the
    // listing starts.
    std::ofstream(disk / "other.h") << "old";
    fs::create_symlink(disk / "other.h", tree / "other.h");
    fs::create_directory_symlink(disk.Path(), tree / "mounted");
    FileListing listing = ListFilesToReplace(tree.Path(), {"*.h"}, nullptr);
    EXPECT_TRUE(listing.Files.empty());
    EXPECT_EQ(listing.Links, 1);
}

}  // namespace
