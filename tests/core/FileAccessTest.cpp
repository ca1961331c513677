#include "zul/core/FileAccess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "TempDir.h"

namespace
{

TEST(PathParts, FolderAndNameSplitAtTheLastSlash)
{
    struct Case
    {
        std::string path, folder, name;
    } cases[] = {
        {"/a/b", "/a", "b"},
        {"/b", "/", "b"},
        {"b", ".", "b"},
        {"", ".", ""},
        {"/", "/", ""},
        {"a/b/", "a/b", ""},
        {"a//b", "a/", "b"},
        {"smb://srv/share/f", "smb://srv/share", "f"},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
        EXPECT_EQ(NameOfPath(c.path), c.name) << c.path;
    }
}

TEST(OpenRegular, KeepsTheDescriptorNonBlockingOnlyWhenAsked)
{
    TempDir dir;
    const std::string file = dir.Write("file", "bytes");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    UniqueFd folder(OpenFolder(dir.Path()));
    ASSERT_TRUE(folder);
    for (int extra : {0, O_NONBLOCK})
    {
        UniqueFd byPath(OpenRegularFile(file, O_RDONLY | extra));
        UniqueFd inFolder(OpenRegularAt(folder.Get(), "file", O_RDONLY | extra));
        ASSERT_TRUE(byPath && inFolder);
        EXPECT_EQ(::fcntl(byPath.Get(), F_GETFL) & O_NONBLOCK, extra);
        EXPECT_EQ(::fcntl(inFolder.Get(), F_GETFL) & O_NONBLOCK, extra);
        // A FIFO without a writer is refused at once either way.
        EXPECT_EQ(OpenRegularFile(dir / "fifo", O_RDONLY | extra), -1);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(OpenRegularAt(folder.Get(), "fifo", O_RDONLY | extra), -1);
        EXPECT_EQ(errno, EINVAL);
    }
}

}  // namespace
