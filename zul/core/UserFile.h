// Rewriting a user's file so that no failure (a full disk, a crash, a failed
// write) can leave it cut or half-written, and no other user can read the new
// content on the way: the new file is private from its creation and takes the
// old file's owner and permissions before anything is written to it. The
// functions return 0 on success and otherwise the system's error number, with
// the old file as it was. ESTALE: the file is no longer the one expected.
#pragma once

#include "zul/core/FileAccess.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Writes fd, the new file; true when all was written.
using UserFileWriter = std::function<bool(int fd)>;

// Writes the new content to a new file in folder, flushes it and renames it
// over name, which is never followed: a link there is replaced. The new file
// takes like's owner, group and permissions when given (a backup is never
// open to more people than the file it copies), else those of the old file.
// With expected, name must still be that file just before the rename.
int WriteUserFileAt(int folder, const std::string &name, const UserFileWriter &write,
                    const struct stat *like = nullptr, const FileId *expected = nullptr);
int WriteUserFileAt(int folder, const std::string &name, std::string_view content,
                    const struct stat *like = nullptr, const FileId *expected = nullptr);

// Rewrites several files for the price of one flush. Each new file is written
// and its write-back started when it is added; Commit waits for all of them at
// once, renames each over its file in order, then flushes their folders. The
// promise is that of WriteUserFileAt: after any failure or a crash, each file
// is wholly old or wholly new.
class UserFileBatch
{
public:
    UserFileBatch() = default;
    ~UserFileBatch();  // drops the new files of an uncommitted batch
    UserFileBatch(const UserFileBatch &) = delete;
    UserFileBatch &operator=(const UserFileBatch &) = delete;

    // Writes the new content of name in folder as WriteUserFileAt does, and
    // keeps it for Commit; 0, or the error with nothing kept. newId, when
    // given, receives the identity the file will have.
    int Add(int folder, const std::string &name, const UserFileWriter &write, const struct stat *like = nullptr,
            const FileId *expected = nullptr, FileId *newId = nullptr);
    // Forgets the file added last, which stays as it was.
    void DropLast();
    std::size_t Files() const { return entries_.size(); }
    std::int64_t Bytes() const { return bytes_; }

    // Commits the files added, in order: 0 or the error per file (ESTALE for
    // one no longer the file expected). The first other failure ends the
    // commit: the files after it stay as they were, with ECANCELED.
    std::vector<int> Commit();

    // The most files flushed at once.
    static constexpr int FlushThreads = 8;

private:
    struct Entry
    {
        std::size_t folder;  // into folders_
        std::string name, temporary;
        UniqueFd fd;
        bool expecting = false;
        FileId expected;
    };
    struct Folder
    {
        FileId id;
        UniqueFd fd;
    };
    // The index into folders_ of folder, kept open for Commit; -1 on error.
    long KeepFolder(int folder);

    std::vector<Folder> folders_;
    std::vector<Entry> entries_;
    std::int64_t bytes_ = 0;
};

// For a file the user named (the settings file): a link at path stays a link
// and the file it points to is rewritten.
int WriteUserFile(const std::string &path, const UserFileWriter &write);

// For a file that must keep its identity (one with several hard links), open
// as fd: oldContent, its present content, is first copied to a flushed private
// file in folder; then newContent is written in place and flushed, and the
// copy removed. Should the file be left damaged all the same, keptCopy names
// the copy (in folder) that holds its old content; otherwise it is cleared.
int WriteUserFileInPlace(int folder, int fd, std::string_view oldContent, std::string_view newContent,
                         std::string &keptCopy);
