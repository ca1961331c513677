// One run's replacement in file after file: reading, the backup and the safe
// rewrite, without any user interface. Files are read and written a chunk at
// a time, so memory stays small whatever their size; only a file with
// several hard links, which must be changed in place, is held in memory
// (up to a limit).
#pragma once

#include "replace/ReplaceText.h"
#include "zul/core/FileAccess.h"

#include <sys/stat.h>

#include <cstdint>
#include <set>
#include <string>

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

    // A quarter of the memory of the machine.
    static std::int64_t DefaultMaxInMemory();

private:
    FileResult Stream(int folder, const std::string &name, int fd, const struct stat &info,
                      const std::string &path);
    FileResult InPlace(int folder, const std::string &name, int fd, const struct stat &info,
                       const std::string &path);
    // A copy of the file open as fd, named name + backupExt_ in folder.
    int WriteBackup(int folder, const std::string &name, int fd, const struct stat &info);
    FileResult BackupFailed(int error, const std::string &path) const;

    ReplaceOptions options_;
    bool makeBackups_;
    std::string backupExt_;
    std::int64_t maxInMemory_;
    std::set<FileId> seen_;
};
