#include "replace/FileReplacer.h"

#include "zul/core/UserFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace
{

constexpr std::size_t ChunkSize = StreamChunk;

FileResult Failed(FileOutcome outcome, int error)
{
    FileResult result;
    result.Outcome = outcome;
    result.Error = error;
    return result;
}

FileOutcome RefusedOpen(int error)
{
    return error == ELOOP ? FileOutcome::LINK : error == EINVAL ? FileOutcome::SPECIAL : FileOutcome::CANNOT_OPEN;
}

// Reads into buffer from offset at; the count, 0 at the end, -1 on error.
ssize_t ReadAt(int fd, std::string &buffer, off_t at)
{
    ssize_t got;
    do
        got = ::pread(fd, buffer.data(), buffer.size(), at);
    while (got < 0 && errno == EINTR);
    return got;
}

// Copies the whole of from into to; false with errno set on failure.
bool CopyAll(int from, int to)
{
    std::string buffer(ChunkSize, '\0');
    off_t at = 0;
    for (ssize_t got; (got = ReadAt(from, buffer, at)) != 0; at += got)
    {
        if (got < 0 || !WriteAll(to, std::string_view(buffer.data(), std::size_t(got)), at))
            return false;
    }
    return true;
}

// Reads all of fd, of size bytes, into text; false (errno set) when it
// cannot be held or read whole.
bool ReadWhole(int fd, std::int64_t size, std::string &text)
{
    try
    {
        // One byte more than the size: a file that grew since is not taken in part.
        text.resize(std::size_t(size) + 1);
    }
    catch (const std::bad_alloc &)
    {
        errno = ENOMEM;
        return false;
    }
    std::size_t got;
    if (!ReadAll(fd, text.data(), text.size(), 0, got))
        return false;
    errno = EIO;
    text.resize(got);
    return got == std::size_t(size);
}

// Streams the file open as in, from its start, into out with every
// occurrence replaced (out -1: only counts them). REPLACED when there was
// something to replace and all is written, else why not, with errno set.
FileOutcome ReplaceInto(const ReplaceOptions &options, int in, int out, std::int64_t &count)
{
    off_t at = 0;
    bool written = true;
    if (::lseek(in, 0, SEEK_SET) != 0)
        return FileOutcome::CANNOT_READ;
    StreamResult result = ReplaceStream(in, options, [&](std::string_view text) {
        written = out < 0 || WriteAll(out, text, at);
        at += off_t(text.size());
        return written;
    });
    count = result.Count;
    errno = result.Error;
    if (result.ZeroByte)
        return FileOutcome::ZERO_BYTE;
    if (result.Error)
        return written ? FileOutcome::CANNOT_READ : FileOutcome::WRITE_FAILED;
    return count ? FileOutcome::REPLACED : FileOutcome::UNCHANGED;
}

}  // namespace

FileReplacer::FileReplacer(ReplaceOptions options, bool makeBackups, std::string backupExt, std::int64_t maxInMemory)
    : options_(std::move(options)), makeBackups_(makeBackups), backupExt_(std::move(backupExt)),
      maxInMemory_(maxInMemory)
{
}

std::int64_t FileReplacer::DefaultMaxInMemory()
{
    long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::int64_t(1) << 28;
    return std::int64_t(pages) * pageSize / 4;
}

FileResult FileReplacer::Process(const std::string &path)
{
    UniqueFd folder(OpenFolder(FolderOfPath(path)));
    if (!folder)
        return Failed(FileOutcome::CANNOT_OPEN, errno);
    return Process(folder.Get(), NameOfPath(path), nullptr, path);
}

FileResult FileReplacer::Process(int folder, const std::string &name, const FileId *expected,
                                 const std::string &path)
{
    if (std::optional<FileResult> result = Stage(folder, name, expected, path))
        return *result;
    return Commit().front();
}

std::optional<FileResult> FileReplacer::Stage(int folder, const std::string &name, const FileId *expected,
                                              const std::string &path)
{
    struct stat info;
    UniqueFd file(OpenRegularAt(folder, name, O_RDONLY, &info));
    if (!file)
        return Failed(RefusedOpen(errno), errno);
    if (expected && FileId::Of(info) != *expected)
        return Failed(FileOutcome::CHANGED, 0);
    if (!seen_.insert(FileId::Of(info)).second)
        return Failed(FileOutcome::SEEN, 0);
    // A file that may not be written is refused before it is read, also when
    // it holds no occurrence.
    if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return Failed(FileOutcome::CANNOT_OPEN, errno);
    // A first pass only counts: a file without an occurrence is never written.
    FileResult result;
    result.Outcome = ReplaceInto(options_, file.Get(), -1, result.Count);
    if (result.Outcome != FileOutcome::REPLACED)
        return Failed(result.Outcome, result.Outcome == FileOutcome::CANNOT_READ ? errno : 0);
    // Several hard links share the file: it is changed in place so that they all see it.
    if (info.st_nlink > 1)
        return InPlace(folder, name, file.Get(), info, path);
    return Stream(folder, name, file.Get(), info, path);
}

bool FileReplacer::BatchFull() const
{
    return staged_.size() >= BatchFiles || batch_.Bytes() >= BatchBytes;
}

std::vector<FileResult> FileReplacer::Commit()
{
    const std::vector<int> errors = batch_.Commit();
    std::vector<FileResult> results;
    std::size_t entry = 0;
    for (Staged &staged : staged_)
    {
        const int backupError = staged.backup ? errors[entry++] : 0;
        const int error = errors[entry++];
        if (backupError == ECANCELED || (!backupError && error == ECANCELED))
            break;
        FileResult &result = staged.result;
        if (backupError)
            result = BackupFailed(backupError, staged.path);
        else if (error == ESTALE)
            result.Outcome = FileOutcome::CHANGED;
        else if (error)
            result = Failed(FileOutcome::WRITE_FAILED, error);
        // The new file was taken for one already seen; it is not, after all.
        if (result.Outcome != FileOutcome::REPLACED)
            seen_.erase(staged.newId);
        results.push_back(std::move(result));
        if (backupError || (error && error != ESTALE))
            break;
    }
    for (std::size_t i = results.size(); i < staged_.size(); ++i)
        seen_.erase(staged_[i].newId);
    staged_.clear();
    return results;
}

std::optional<FileResult> FileReplacer::Stream(int folder, const std::string &name, int fd, const struct stat &info,
                                               const std::string &path)
{
    Staged staged;
    staged.path = path;
    staged.backup = makeBackups_;
    if (int error = WriteBackup(folder, name, fd, info, &batch_))
        return BackupFailed(error, path);
    FileResult &result = staged.result;
    const FileId listed = FileId::Of(info);
    int error = batch_.Add(
        folder, name,
        [&](int out) {
            result.Outcome = ReplaceInto(options_, fd, out, result.Count);
            return result.Outcome == FileOutcome::REPLACED;
        },
        nullptr, &listed, &staged.newId);
    if (error)
    {
        if (staged.backup)
            batch_.DropLast();
        if (result.Outcome == FileOutcome::REPLACED)
            result.Outcome = FileOutcome::WRITE_FAILED;
        bool failed = result.Outcome == FileOutcome::CANNOT_READ || result.Outcome == FileOutcome::WRITE_FAILED;
        result.Error = failed ? error : 0;
        return result;
    }
    // The new file is reached again by another path: it is the same.
    seen_.insert(staged.newId);
    staged_.push_back(std::move(staged));
    return std::nullopt;
}

FileResult FileReplacer::InPlace(int folder, const std::string &name, int fd, const struct stat &info,
                                 const std::string &path)
{
    std::string text, out;
    if (info.st_size > maxInMemory_ || !ReadWhole(fd, info.st_size, text))
        return Failed(FileOutcome::CANNOT_READ, info.st_size > maxInMemory_ ? EFBIG : errno);
    if (text.find('\0') != std::string::npos)
        return Failed(FileOutcome::ZERO_BYTE, 0);
    std::int64_t count;
    try
    {
        count = ReplaceAll(text, options_, out, std::size_t(maxInMemory_));
    }
    catch (const std::bad_alloc &)
    {
        count = -1;
    }
    if (count < 0)
        return Failed(FileOutcome::CANNOT_READ, ENOMEM);
    if (count == 0)
        return FileResult();
    FileResult result;
    result.Count = count;
    if (int error = WriteBackup(folder, name, fd, info))
        return BackupFailed(error, path);
    UniqueFd writable(OpenRegularAt(folder, name, O_WRONLY));
    struct stat now;
    if (!writable || ::fstat(writable.Get(), &now) != 0 || FileId::Of(now) != FileId::Of(info))
        return Failed(FileOutcome::CHANGED, 0);
    result.Error = WriteUserFileInPlace(folder, writable.Get(), text, out, result.KeptCopy);
    result.Outcome = result.Error ? FileOutcome::WRITE_FAILED : FileOutcome::REPLACED;
    return result;
}

FileResult FileReplacer::BackupFailed(int error, const std::string &path) const
{
    FileResult result = Failed(FileOutcome::BACKUP_FAILED, error);
    result.Backup = path + backupExt_;
    return result;
}

int FileReplacer::WriteBackup(int folder, const std::string &name, int fd, const struct stat &info,
                              UserFileBatch *batch)
{
    if (!makeBackups_)
        return 0;
    // An empty extension would name the file itself.
    if (backupExt_.empty())
        return EEXIST;
    const UserFileWriter copy = [fd](int out) { return CopyAll(fd, out); };
    const std::string backup = name + backupExt_;
    return batch ? batch->Add(folder, backup, copy, &info) : WriteUserFileAt(folder, backup, copy, &info);
}
