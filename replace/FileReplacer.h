// One run's replacement in file after file: reading, the backup and the safe
// rewrite, without any user interface.
#pragma once

#include "replace/ReplaceText.h"

#include <sys/stat.h>

#include <cstdint>
#include <set>
#include <string>
#include <utility>

enum class FileOutcome
{
    UNCHANGED,     // no occurrence: not written, no backup
    REPLACED,      // rewritten, backed up if asked
    ZERO_BYTE,     // holds a zero byte (binary, UTF-16): left unchanged
    SEEN,          // the same file was reached before by another path
    CANNOT_OPEN,   // not open for reading and writing; unchanged
    CANNOT_READ,   // not read whole into memory (too large, a read error); unchanged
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
    // Backups are named path + backupExt; an empty extension makes every backup fail.
    FileReplacer(ReplaceOptions options, bool makeBackups, std::string backupExt,
                 std::int64_t maxFileSize = DefaultMaxFileSize());

    FileResult Process(const std::string &path);

    // Half the memory of the machine: a larger file is not read in.
    static std::int64_t DefaultMaxFileSize();

private:
    bool ReadAll(int fd, std::int64_t size);
    // info: the file's owner, permissions and links.
    FileResult Rewrite(const std::string &path, const struct stat &info);

    ReplaceOptions options_;
    bool makeBackups_;
    std::string backupExt_;
    std::int64_t maxFileSize_;
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen_;  // device, inode
    std::string text_, out_;  // kept from file to file to save allocations
};
