/*
 * Checks the path helpers and the descriptor-based file helpers. Paths are handled as plain text,
 * with tables of input and expected parts that include doubled slashes and URL-like names. The
 * reading and opening tests use real files, a pipe and a FIFO in a temporary folder, and look at
 * errno as well as the result, since callers learn the reason for a failure from it.
 */
#include "zul/core/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/TempDir.h"

namespace
{

TEST(PathParts, FolderAndNameSplitAtTheLastSlash)
{
    // Just the last slash is dropped, so a//b splits into a/ and b. A file directly under the root
    // keeps / as its folder, and a path without a slash gets the current folder.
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

TEST(PathParts, NamesGoAfterOneSlash)
{
    // The two functions differ on an empty folder: WithSlash gives /, while PathInFolder adds no
    // slash, which would turn a relative name into an absolute one.
    struct Case
    {
        std::string folder, withSlash, inFolder;
    } cases[] = {
        {"/a", "/a/", "/a/n"},
        {"/a/", "/a/", "/a/n"},
        {"/", "/", "/n"},
        {"", "/", "n"},  // no folder: a relative name
        {"smb://srv/share", "smb://srv/share/", "smb://srv/share/n"},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(WithSlash(c.folder), c.withSlash) << c.folder;
        EXPECT_EQ(PathInFolder(c.folder, "n"), c.inFolder) << c.folder;
    }
}

TEST(ReadAll, ReadsToTheEndAndSaysWhyItFailed)
{
    TempDir dir;
    const std::string path = dir.Path() + "/f";
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT, 0600));
    ASSERT_TRUE(fd);
    ASSERT_TRUE(WriteAll(fd.Get(), "0123456789", 0));
    char buffer[16] = {};
    std::size_t got = 99;
    // Four bytes from offset 3 of 0123456789 are 3456.
    ASSERT_TRUE(ReadAll(fd.Get(), buffer, 4, 3, got));
    EXPECT_EQ(std::string(buffer, got), "3456");
    ASSERT_TRUE(ReadAll(fd.Get(), buffer, sizeof buffer, 6, got));
    EXPECT_EQ(std::string(buffer, got), "6789") << "fewer only at the end";
    // An offset past the end succeeds with zero bytes, so callers can tell it from a failed read.
    ASSERT_TRUE(ReadAll(fd.Get(), buffer, sizeof buffer, 50, got));
    EXPECT_EQ(got, 0u);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    UniqueFd in(pipeEnds[0]), out(pipeEnds[1]);
    // Cleared first, so the ESPIPE below has to come from this call. A pipe has no positions to
    // read at.
    errno = 0;
    EXPECT_FALSE(ReadAll(in.Get(), buffer, sizeof buffer, 0, got));
    EXPECT_EQ(errno, ESPIPE);
    EXPECT_EQ(got, 0u);
}

TEST(OpenRegular, KeepsTheDescriptorNonBlockingOnlyWhenAsked)
{
    TempDir dir;
    const std::string file = dir.Write("file", "bytes");
    // A plain blocking open of a FIFO for reading waits until a writer appears, so a helper that
    // opened it that way would hang this test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    UniqueFd folder(OpenFolder(dir.Path()));
    ASSERT_TRUE(folder);
    for (int extra : {0, O_NONBLOCK})
    {
        UniqueFd byPath(OpenRegularFile(file, O_RDONLY | extra));
        UniqueFd inFolder(OpenRegularAt(folder.Get(), "file", O_RDONLY | extra));
        ASSERT_TRUE(byPath && inFolder);
        // The masked flag is either 0 or O_NONBLOCK, the same two values extra takes.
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
