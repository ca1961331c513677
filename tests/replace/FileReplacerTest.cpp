// A user's file is never lost: each case runs in a real folder, and after it
// the file holds either its old content or the whole new one.
#include "replace/FileReplacer.h"

#include "core/TempDir.h"
#include "core/Unprivileged.h"
#include "replace/Tmpfs.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <filesystem>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Each holds the word twice, once in code and once in a comment, so a full rewrite counts 2.
// "count" and "total" are both five letters long, which makes the two texts equally long: a
// comparison of sizes could not tell them apart, so the tests compare contents.
const std::string OldText = "int count = 0; // count\n";
const std::string NewText = "int total = 0; // total\n";

// Each call gives a new replacer with no memory of earlier files. That matters because one
// replacer remembers hard-linked files between calls, as HardLinksStayOneFile shows.
FileReplacer Replacer(bool backups = false, const std::string &ext = ".bak")
{
    return FileReplacer({"count", "total", true, true}, backups, ext);
}

// The names in a folder, sorted: no temporary file may be left behind.
std::vector<std::string> Names(const std::string &folder)
{
    std::vector<std::string> names;
    // The iterator also yields names that begin with a dot, so a hidden leftover shows up in the
    // comparison. Its order is unspecified, hence the sort.
    for (const auto &entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The word struct is needed here, since the function stat hides the type of the same name. A
// failed call is recorded as a test failure and gives back a zeroed struct, and the test goes on.
// Links are followed, so the answer describes their target.
struct stat Stat(const std::string &path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

TEST(FileReplacer, RewritesAndKeepsModeOwnerAndGroup)
{
    TempDir dir;
    std::string file = dir.Write("a.h", OldText);
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    // Only root may give a file to another owner. Without root the owner and group checks fall
    // away, but the mode is still checked.
    bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), 1234, 5678), 0);
    }
    FileReplacer replacer = Replacer();
    FileResult result = replacer.Process(file);
    EXPECT_EQ(result.Outcome, FileOutcome::REPLACED);
    EXPECT_EQ(result.Count, 2);
    EXPECT_EQ(TempDir::Contents(file), NewText);
    struct stat info = Stat(file);
    // st_mode also carries the file type, so a regular file of mode 0640 reads 0100640. The mask
    // leaves only the permission bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 1234u);
        EXPECT_EQ(info.st_gid, 5678u);
    }
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.h"});
}

TEST(FileReplacer, NoOccurrenceKeepsTheFileItsTimeAndMakesNoBackup)
{
    TempDir dir;
    std::string file = dir.Write("a.h", "nothing to see\n");
    // The first entry is the access time, the second the modification time. Both lie far in the
    // past, so that a rewrite, which would stamp the current time, cannot go unnoticed.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
    // Backups are switched on so that the list of names below proves something: without an
    // occurrence not even a.h.bak may appear.
    FileReplacer replacer = Replacer(true);
    EXPECT_EQ(replacer.Process(file).Outcome, FileOutcome::UNCHANGED);
    EXPECT_EQ(Stat(file).st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.h"});
}

TEST(FileReplacer, BackupHoldsTheOldContent)
{
    TempDir dir;
    std::string file = dir.Write("a.h", OldText);
    dir.Write("a.h.orig", "an older backup");
    FileReplacer replacer = Replacer(true, ".orig");
    EXPECT_EQ(replacer.Process(file).Outcome, FileOutcome::REPLACED);
    EXPECT_EQ(TempDir::Contents(file), NewText);
    EXPECT_EQ(TempDir::Contents(file + ".orig"), OldText);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.h", "a.h.orig"}));
}

TEST(FileReplacer, BackupIsAsPrivateAsTheFile)
{
    TempDir dir;
    // With this umask a file created in the usual way with 0666 comes out as 0644, readable by
    // all. A strict umask inherited from the caller could otherwise make the backups private by
    // accident. The umask belongs to the whole process, so the old one is put back after the two
    // calls.
    mode_t mask = ::umask(022);
    std::string file = dir.Write("a.h", OldText);
    std::string other = dir.Write("b.h", OldText);
    dir.Write("b.h.bak", "an older backup, readable by all");
    for (const std::string &path : {file, other}) {
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    }
    // The older backup is made readable on purpose: the new one must take the 0600 of b.h, not
    // inherit the 0644 of the file it replaces.
    ASSERT_EQ(::chmod((other + ".bak").c_str(), 0644), 0);
    bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(file.c_str(), 1234, 5678), 0);
    }
    FileReplacer replacer = Replacer(true);
    EXPECT_EQ(replacer.Process(file).Outcome, FileOutcome::REPLACED);
    EXPECT_EQ(replacer.Process(other).Outcome, FileOutcome::REPLACED);
    ::umask(mask);
    for (const std::string &path : {file, other}) {
        EXPECT_EQ(TempDir::Contents(path + ".bak"), OldText);
        EXPECT_EQ(Stat(path + ".bak").st_mode & 07777, 0600u) << path;
    }
    if (root) {
        EXPECT_EQ(Stat(file + ".bak").st_uid, 1234u);
        EXPECT_EQ(Stat(file + ".bak").st_gid, 5678u);
    }
}

TEST(FileReplacer, BackupThatCannotBeWrittenLeavesTheFile)
{
    TempDir dir;
    std::string file = dir.Write("a.h", OldText);
    dir.Write("b.h", OldText);
    // Such a folder can neither be opened for writing nor be replaced by renaming a file onto it,
    // and root is held to that too, so the failure does not depend on who runs the test.
    fs::create_directory(dir / "b.h.bak");  // a folder where the backup should go
    FileReplacer empty = Replacer(true, "");
    FileResult result = empty.Process(file);
    EXPECT_EQ(result.Outcome, FileOutcome::BACKUP_FAILED) << "an empty extension names the file itself";
    EXPECT_EQ(result.Backup, file);
    FileReplacer replacer = Replacer(true);
    EXPECT_EQ(replacer.Process(dir / "b.h").Outcome, FileOutcome::BACKUP_FAILED);
    EXPECT_EQ(TempDir::Contents(file), OldText);
    EXPECT_EQ(TempDir::Contents(dir / "b.h"), OldText);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.h", "b.h", "b.h.bak"}));
}

TEST(FileReplacer, BackupReplacesALinkInsteadOfWritingThroughIt)
{
    TempDir dir;
    std::string file = dir.Write("a.h", OldText);
    std::string other = dir.Write("other.txt", "precious");
    fs::create_symlink(other, dir / "a.h.bak");
    FileReplacer replacer = Replacer(true);
    EXPECT_EQ(replacer.Process(file).Outcome, FileOutcome::REPLACED);
    EXPECT_EQ(TempDir::Contents(other), "precious");
    // Reading the backup follows links, so its contents alone would not tell a real file from a
    // link. This check does.
    EXPECT_FALSE(fs::is_symlink(dir / "a.h.bak"));
    EXPECT_EQ(TempDir::Contents(dir / "a.h.bak"), OldText);
}

TEST(FileReplacer, LinksAndSpecialFilesArePassedOverUntouched)
{
    TempDir dir, outside;
    std::string target = outside.Write("config.h", OldText);
    fs::create_symlink(target, dir / "config.h");
    // Opening a FIFO for reading in the ordinary way waits until a writer comes. None ever comes
    // here, so a replacer that did so would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo.h").c_str(), 0666), 0);
    FileReplacer replacer = Replacer();
    EXPECT_EQ(replacer.Process(dir / "config.h").Outcome, FileOutcome::LINK);
    EXPECT_EQ(replacer.Process(dir / "fifo.h").Outcome, FileOutcome::SPECIAL) << "and it did not block";
    EXPECT_EQ(replacer.Process("/dev/null").Outcome, FileOutcome::SPECIAL);
    EXPECT_EQ(TempDir::Contents(target), OldText);
    EXPECT_TRUE(fs::is_symlink(dir / "config.h"));
}

TEST(FileReplacer, FileReplacedSinceItWasListedIsLeftAlone)
{
    TempDir dir;
    std::string file = dir.Write("a.h", OldText);
    UniqueFd folder(OpenFolder(dir.Path()));
    // The identity has to be taken before the rename below, while the name still leads to the
    // first file.
    FileId listed = FileId::Of(Stat(file));
    // Another program puts a new file in its place between listing and rewriting.
    fs::rename(file, dir / "moved.h");
    // The newcomer has the same name and the same bytes, so only its identity can give it away.
    // The first file lives on as moved.h, which keeps its inode number from being handed to the
    // new one.
    dir.Write("a.h", OldText);
    FileReplacer replacer = Replacer();
    EXPECT_EQ(replacer.Process(folder.Get(), "a.h", &listed, file).Outcome, FileOutcome::CHANGED);
    EXPECT_EQ(TempDir::Contents(file), OldText);
    EXPECT_EQ(TempDir::Contents(dir / "moved.h"), OldText);
}

// Another user opens every file that appears in the folder while a private
// file is rewritten again and again: he must never get one open.
TEST(FileReplacer, TemporaryFilesArePrivateFromTheirCreation)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to watch as another user";
    TempDir dir;
    // The other user must be able to list and enter the folder. Otherwise he would find nothing to
    // open and the test would pass without having watched anything.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
    std::string file = dir.Write("secret.h", OldText);
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    std::string stop = dir / "stop";
    pid_t watcher = ::fork();
    if (watcher == 0)
    {
        // The group goes first, because after giving up root the process may no longer change it.
        // Exit code 2 makes the parent's check fail too, so a watch that never started does not
        // count as a pass.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        int opened = 0;
        while (::access(stop.c_str(), F_OK) != 0)
        {
            DIR *listing = ::opendir(dir.Path().c_str());
            while (const dirent *entry = listing ? ::readdir(listing) : nullptr)
            {
                int fd = ::openat(::dirfd(listing), entry->d_name, O_RDONLY | O_NONBLOCK);
                // Only names beginning with ".t" are counted. That leaves out "." and "..", which
                // open without trouble in a folder of mode 0755, and the stop file, which is no
                // secret.
                opened += fd >= 0 && entry->d_name[0] == '.' && entry->d_name[1] == 't';
                if (fd >= 0)
                    ::close(fd);
            }
            if (listing)
                ::closedir(listing);
        }
        ::_exit(opened == 0 ? 0 : 1);
    }
    // The two replacers take turns so that each round finds something to rewrite: round 0 turns
    // count into total, round 1 turns it back. The same one twice running would find no occurrence
    // the second time.
    for (int i = 0; i < 300; ++i)
    {
        FileReplacer there({"count", "total", true, true}, false, ".bak");
        FileReplacer back({"total", "count", true, true}, false, ".bak");
        ASSERT_EQ((i % 2 ? back : there).Process(file).Outcome, FileOutcome::REPLACED);
    }
    // The child ends its loop once this name exists, so it must be created before waitpid, which
    // would otherwise wait for ever.
    std::ofstream(stop) << "";
    int status = 0;
    ASSERT_EQ(::waitpid(watcher, &status, 0), watcher);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the watcher opened a file";
    EXPECT_EQ(Stat(file).st_mode & 07777, 0600u);
}

TEST(FileReplacer, HardLinksStayOneFile)
{
    TempDir dir;
    std::string a = dir.Write("a.h", OldText);
    fs::create_hard_link(a, dir / "b.h");
    // A new file renamed over a.h would have another inode and leave b.h with the old text. An
    // unchanged inode and a link count of 2 show that the content was written into the existing
    // file.
    ino_t inode = Stat(a).st_ino;
    FileReplacer replacer = Replacer();
    EXPECT_EQ(replacer.Process(a).Outcome, FileOutcome::REPLACED);
    EXPECT_EQ(replacer.Process(dir / "b.h").Outcome, FileOutcome::SEEN);
    EXPECT_EQ(Stat(a).st_ino, inode);
    EXPECT_EQ(Stat(a).st_nlink, 2u);
    EXPECT_EQ(TempDir::Contents(dir / "b.h"), NewText);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.h", "b.h"}));
}

TEST(FileReplacer, ZeroByteFileIsLeftUnchanged)
{
    TempDir dir;
    // The zero byte in the first chunk, and far behind occurrences in a later one.
    const std::string cases[] = {"count\0count"s, "count " + std::string(3 << 20, 'x') + "\0count"s};
    // In the second case an occurrence comes first and the zero byte only after more than 3 MiB,
    // so replacing may be well under way when it is found. The file must still keep its bytes,
    // with nothing left beside it.
    for (const std::string &bytes : cases) {
        std::string file = dir.Write("a.h", bytes);
        FileReplacer replacer = Replacer();
        EXPECT_EQ(replacer.Process(file).Outcome, FileOutcome::ZERO_BYTE);
        EXPECT_EQ(TempDir::Contents(file), bytes);
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"a.h"});
    }
}

TEST(FileReplacer, LargeFilesStreamAndOnlyHardLinkedOnesMustFitInMemory)
{
    TempDir dir;
    std::string big;
    for (int i = 0; i < 100000; ++i)
        big += "int count = " + std::to_string(i) + "; // count\n";  // 2.8 MB, past several chunks
    std::string file = dir.Write("a.h", big);
    std::string linked = dir.Write("b.h", OldText);
    fs::create_hard_link(linked, dir / "c.h");
    // The last argument is the memory limit in bytes. The 2.8 MB file has one name and is streamed
    // regardless of it, while the 24 bytes of the hard-linked b.h exceed 10 and are refused.
    FileReplacer small({"count", "total", true, true}, false, ".bak", 10);
    FileResult result = small.Process(file);
    EXPECT_EQ(result.Outcome, FileOutcome::REPLACED);
    EXPECT_EQ(result.Count, 200000);
    std::string expected;
    // Replacing the whole text in memory gives the reference for the streamed result, so an
    // occurrence lost or doubled at a chunk border would show.
    EXPECT_EQ(ReplaceAll(big, {"count", "total", true, true}, expected), 200000);
    EXPECT_EQ(TempDir::Contents(file), expected);
    EXPECT_EQ(small.Process(linked).Outcome, FileOutcome::CANNOT_READ);
    EXPECT_EQ(TempDir::Contents(linked), OldText);
}

TEST(FileReplacer, ReadOnlyFileIsRefusedEvenWithoutOccurrence)
{
    TempDir dir;
    // In a folder open to all, the unprivileged user could create a new file and rename it over
    // the old one. The refusal must therefore come from the mode of the file itself.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    std::string file = dir.Write("a.h", OldText);
    std::string plain = dir.Write("b.h", "nothing");
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(plain.c_str(), 0444), 0);
    // Root passes over permission bits, so the calls have to run as an ordinary user to meet a
    // refusal.
    EXPECT_TRUE(AsUnprivileged([&] {
        FileReplacer replacer = Replacer();
        return replacer.Process(file).Outcome == FileOutcome::CANNOT_OPEN &&
               replacer.Process(plain).Outcome == FileOutcome::CANNOT_OPEN;
    }));
    EXPECT_EQ(TempDir::Contents(file), OldText);
}

TEST(FileReplacer, ReadOnlyFileSystemIsRefused)
{
    Tmpfs disk;
    SKIP_UNLESS_MOUNTED(disk);
    std::ofstream(disk / "a.h") << OldText;
    ASSERT_TRUE(disk.ReadOnly());
    FileReplacer replacer = Replacer();
    EXPECT_EQ(replacer.Process(disk / "a.h").Outcome, FileOutcome::CANNOT_OPEN);
}

// A full disk while the new content, the backup or the copy of a linked file is written.
TEST(FileReplacer, FullDiskLeavesEveryFileIntact)
{
    struct FullCase
    {
        const char *name;
        bool backups, hardLink;
        std::size_t spare;  // bytes left free
        FileOutcome outcome;
    };
    // With 4096-byte pages the old 7200 bytes take two pages and the new 127200 take 32. So 16384
    // bytes hold four pages of the rewrite and 4096 hold half the backup. In the last case 40960
    // bytes are ten pages: the copy takes two, and the eight left fall short of the 30 by which
    // the file must grow.
    const FullCase cases[] = {
        {"rewrite, no room", false, false, 0, FileOutcome::WRITE_FAILED},
        {"rewrite, room for part", false, false, 16384, FileOutcome::WRITE_FAILED},
        {"backup, no room", true, false, 0, FileOutcome::BACKUP_FAILED},
        {"backup, room for part", true, false, 4096, FileOutcome::BACKUP_FAILED},
        {"hard link, no room for the copy", false, true, 0, FileOutcome::WRITE_FAILED},
        {"hard link, no room to grow", false, true, 40960, FileOutcome::WRITE_FAILED},
    };
    for (const FullCase &c : cases) {
        SCOPED_TRACE(c.name);
        Tmpfs disk;
        SKIP_UNLESS_MOUNTED(disk);
        std::string old;
        for (int i = 0; i < 1200; ++i)
            old += "count ";  // 7200 bytes that grow to 7200 + 1200 * 100
        std::string file = disk / "a.h";
        std::ofstream(file) << old;
        if (c.hardLink)
            fs::create_hard_link(file, disk / "b.h");
        disk.Fill(c.spare);
        // Listed only after the disk is filled, so that anything the filling puts there belongs to
        // the expected names.
        auto before = Names(disk.Path());
        // Each five-letter word becomes 105 letters, which adds 100 bytes for each of the 1200
        // occurrences.
        FileReplacer replacer({"count", std::string(105, 't'), true, true}, c.backups, ".bak");
        FileResult result = replacer.Process(file);
        EXPECT_EQ(result.Outcome, c.outcome);
        EXPECT_NE(result.Error, 0);
        EXPECT_TRUE(result.KeptCopy.empty());
        EXPECT_EQ(TempDir::Contents(file), old);
        EXPECT_EQ(Names(disk.Path()), before);
        if (c.hardLink) {
            EXPECT_EQ(Stat(file).st_nlink, 2u);
        }
    }
}

TEST(FileReplacer, HardLinkedFileShrinksInPlaceOnAFullDisk)
{
    Tmpfs disk;
    SKIP_UNLESS_MOUNTED(disk);
    std::string file = disk / "a.h";
    std::ofstream(file) << OldText;
    fs::create_hard_link(file, disk / "b.h");
    disk.Fill(4096);  // room for the copy of the old content only
    // The text shrinks from 24 bytes to 16, so writing it in place needs no page beyond the one
    // the file already has.
    FileReplacer replacer({"count", "n", true, true}, false, ".bak");
    EXPECT_EQ(replacer.Process(file).Outcome, FileOutcome::REPLACED);
    // Read through the other name, which shows that both links still lead to the same file.
    EXPECT_EQ(TempDir::Contents(disk / "b.h"), "int n = 0; // n\n");
}

}  // namespace

namespace {

// Files staged together take effect at the commit; one replaced by another
// program in between is left alone, and the others of the batch are not held up.
TEST(FileReplacer, BatchCommitsEachFileThatIsStillTheOneListed)
{
    TempDir dir;
    const std::vector<std::string> names = {"a.h", "b.h", "c.h"};
    for (const std::string &name : names)
        dir.Write(name, OldText);
    UniqueFd folder(OpenFolder(dir.Path()));
    FileReplacer replacer = Replacer(true);
    for (const std::string &name : names) {
        FileId listed = FileId::Of(Stat(dir / name));
        // A false result means the file is waiting for the commit and has no outcome yet.
        EXPECT_FALSE(replacer.Stage(folder.Get(), name, &listed, dir / name)) << name << " is staged";
    }
    EXPECT_EQ(TempDir::Contents(dir / "a.h"), OldText) << "nothing takes effect before the commit";
    // Moving the file away first makes the next write create a new file under the name, instead of
    // changing the one that was staged.
    fs::rename(dir / "b.h", dir / "moved.h");
    dir.Write("b.h", "another program's b.h count\n");
    std::vector<FileOutcome> outcomes;
    for (const FileResult &result : replacer.Commit())
        outcomes.push_back(result.Outcome);
    // The results come in the order of staging, and the changed file in the middle does not stop
    // the one after it.
    EXPECT_EQ(outcomes, (std::vector<FileOutcome>{FileOutcome::REPLACED, FileOutcome::CHANGED, FileOutcome::REPLACED}));
    EXPECT_EQ(TempDir::Contents(dir / "a.h"), NewText);
    EXPECT_EQ(TempDir::Contents(dir / "b.h"), "another program's b.h count\n");
    EXPECT_EQ(TempDir::Contents(dir / "c.h"), NewText);
    EXPECT_EQ(TempDir::Contents(dir / "c.h.bak"), OldText);
    // b.h.bak is there although b.h itself was not replaced, so a backup alone does not prove a
    // replacement. No temporary file is left for any of the three.
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.h", "a.h.bak", "b.h", "b.h.bak", "c.h", "c.h.bak", "moved.h"}));
}

}  // namespace
