// One run's replacement in file after file: reading, the backup and the safe
// rewrite, without any user interface. Files are read and written a chunk at
// a time, so memory stays small whatever their size; only a file with
// several hard links, which must be changed in place, is held in memory
// (up to a limit). New files are staged in batches and made durable with one
// flush per batch (UserFileBatch).
#pragma once

#include "replace/ReplaceText.h"
#include "zul/core/FileAccess.h"
#include "zul/core/UserFile.h"

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

enum class FileOutcome
{
    UNCHANGED,     // no occurrence: not written, no backup
    REPLACED,      // rewritten, backed up if asked
    ZERO_BYTE,     // holds a zero byte (binary, UTF-16): left unchanged
    SEEN,          // the same file was reached before by another path
    LINK,          // a symbolic link: never followed, left unchanged
    SPECIAL,       // a FIFO, socket or device: never opened
    CHANGED,       // no longer the file that was listed: left alone
    CANNOT_OPEN,   // not open for reading and writing; unchanged
    CANNOT_READ,   // a read error, or too large to hold in memory; unchanged
    BACKUP_FAILED, // the backup could not be written; the file is unchanged
    WRITE_FAILED   // the new content could not be written; the file is unchanged
};

struct FileResult
{
    FileOutcome Outcome = FileOutcome::UNCHANGED;
    std::int64_t Count = 0;  // replacements made
    int Error = 0;           // the system's error number of a failure
    std::string Backup;      // the backup path that failed
    std::string KeptCopy;    // where the old content is, should the file be left damaged
};

class FileReplacer
{
public:
    // Backups are named path + backupExt; an empty extension makes every
    // backup fail. maxInMemory: the largest file held in memory (one with
    // several hard links).
    FileReplacer(ReplaceOptions options, bool makeBackups, std::string backupExt,
                 std::int64_t maxInMemory = DefaultMaxInMemory());

    // The file name in folder, never through a link; with expected, only if
    // it is still that file. path names it in messages.
    FileResult Process(int folder, const std::string &name, const FileId *expected, const std::string &path);
    // The same for a path (its folder may be reached through links).
    FileResult Process(const std::string &path);

    // Process in two steps, for many files: Stage writes the file's new
    // content and backup aside, to take effect at the next Commit, and gives
    // nothing; or it gives the file's result at once, having staged nothing
    // for it (a file without occurrence, a failure, a hard-linked file, which
    // is rewritten in place at once).
    std::optional<FileResult> Stage(int folder, const std::string &name, const FileId *expected,
                                    const std::string &path);
    // Enough is staged to commit.
    bool BatchFull() const;
    // Puts the staged files in place: their results in staging order, up to
    // and including the first that could not be written; the files after it
    // are left unchanged and without result.
    std::vector<FileResult> Commit();

    // A batch's bounds: each staged file holds a descriptor or two.
    static constexpr std::size_t BatchFiles = 128;
    static constexpr std::int64_t BatchBytes = std::int64_t(64) << 20;

    // A quarter of the memory of the machine.
    static std::int64_t DefaultMaxInMemory();

private:
    struct Staged
    {
        FileResult result;
        std::string path;
        bool backup = false;  // its backup is staged just before it
        FileId newId;
    };

    std::optional<FileResult> Stream(int folder, const std::string &name, int fd, const struct stat &info,
                                     const std::string &path);
    FileResult InPlace(int folder, const std::string &name, int fd, const struct stat &info,
                       const std::string &path);
    // A copy of the file open as fd, named name + backupExt_ in folder, staged
    // when batch is given and else written at once.
    int WriteBackup(int folder, const std::string &name, int fd, const struct stat &info,
                    UserFileBatch *batch = nullptr);
    FileResult BackupFailed(int error, const std::string &path) const;

    ReplaceOptions options_;
    bool makeBackups_;
    std::string backupExt_;
    std::int64_t maxInMemory_;
    std::set<FileId> seen_;
    UserFileBatch batch_;
    std::vector<Staged> staged_;
};
