#include "zul/core/UserFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>

namespace
{

int LastError()
{
    return errno ? errno : EIO;
}

// The file that path names, a link in its last part resolved.
std::string Target(const std::string &path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    std::unique_ptr<char, decltype(&free)> real(::realpath(path.c_str(), nullptr), &free);
    return real ? std::string(real.get()) : path;
}

// like's owner, group and permissions for the new file, before any content
// goes in. A user who may not give the file away keeps what he can.
void TakeOwnership(int fd, const struct stat &like)
{
    bool owned = ::fchown(fd, like.st_uid, like.st_gid) == 0 || ::fchown(fd, uid_t(-1), like.st_gid) == 0;
    (void)owned;  // otherwise the new file stays the writer's own
    ::fchmod(fd, like.st_mode & 07777);
}

// A flushed private file in folder holding content, the old content of the
// file it is a copy of; name is the copy's. 0 or the error.
int WriteCopy(int folder, std::string_view content, std::string &name)
{
    UniqueFd fd(CreatePrivateAt(folder, name));
    if (!fd)
        return LastError();
    int error = WriteAll(fd.Get(), content, 0) && ::fsync(fd.Get()) == 0 ? 0 : LastError();
    if (::close(fd.Release()) != 0 && !error)
        error = LastError();
    if (error)
        ::unlinkat(folder, name.c_str(), 0);
    return error;
}

// Puts content back into the open file at its old length; true when flushed.
bool Restore(int fd, std::string_view content)
{
    return WriteAll(fd, content, 0) && ::ftruncate(fd, off_t(content.size())) == 0 && ::fsync(fd) == 0;
}

bool StillTheFile(int folder, const std::string &name, const FileId *expected)
{
    struct stat now;
    return !expected || (::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                         S_ISREG(now.st_mode) && FileId::Of(now) == *expected);
}

// Flushes every file of fds to the disk, several at once so that the file
// system can join their flushes; errors receives 0 or the error per file.
void FlushAll(const std::vector<int> &fds, std::vector<int> &errors)
{
    errors.assign(fds.size(), 0);
    std::atomic<std::size_t> next{0};
    auto flush = [&] {
        for (std::size_t i; (i = next++) < fds.size();)
            errors[i] = ::fsync(fds[i]) == 0 ? 0 : LastError();
    };
    std::vector<std::thread> helpers;
    const std::size_t count = std::min(fds.size(), std::size_t(UserFileBatch::FlushThreads));
    try
    {
        while (helpers.size() + 1 < count)
            helpers.emplace_back(flush);
    }
    catch (const std::system_error &)
    {
        // Fewer helpers: this thread flushes what they do not.
    }
    flush();
    for (std::thread &helper : helpers)
        helper.join();
}

}  // namespace

int WriteUserFileAt(int folder, const std::string &name, const UserFileWriter &write, const struct stat *like,
                    const FileId *expected)
{
    UserFileBatch batch;
    if (int error = batch.Add(folder, name, write, like, expected))
        return error;
    return batch.Commit().front();
}

UserFileBatch::~UserFileBatch()
{
    while (!entries_.empty())
        DropLast();
}

long UserFileBatch::KeepFolder(int folder)
{
    struct stat info;
    if (::fstat(folder, &info) != 0)
        return -1;
    // The files of one folder come together: the last folder is the likely one.
    const FileId id = FileId::Of(info);
    for (std::size_t i = folders_.size(); i-- > 0;)
    {
        if (folders_[i].id == id)
            return long(i);
    }
    UniqueFd kept(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!kept)
        return -1;
    folders_.push_back({id, std::move(kept)});
    return long(folders_.size() - 1);
}

int UserFileBatch::Add(int folder, const std::string &name, const UserFileWriter &write, const struct stat *like,
                       const FileId *expected, FileId *newId)
{
    struct stat old;
    const bool exists = ::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    // Found now rather than by the rename, which would end the whole commit.
    if (exists && S_ISDIR(old.st_mode))
        return EISDIR;
    const long kept = KeepFolder(folder);
    if (kept < 0)
        return LastError();
    Entry entry{std::size_t(kept), name, {}, {}, expected != nullptr, expected ? *expected : FileId()};
    entry.fd.Reset(CreatePrivateAt(folder, entry.temporary));
    if (!entry.fd)
        return LastError();
    if (like)
        TakeOwnership(entry.fd.Get(), *like);
    else if (exists && S_ISREG(old.st_mode))
        TakeOwnership(entry.fd.Get(), old);
    errno = 0;
    struct stat written;
    if (!write(entry.fd.Get()) || ::fstat(entry.fd.Get(), &written) != 0)
    {
        const int error = LastError();
        ::unlinkat(folder, entry.temporary.c_str(), 0);
        return error;
    }
    // The disk starts on it while the next files are written.
    ::sync_file_range(entry.fd.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
    bytes_ += written.st_size;
    if (newId)
        *newId = FileId::Of(written);
    entries_.push_back(std::move(entry));
    return 0;
}

void UserFileBatch::DropLast()
{
    const Entry &entry = entries_.back();
    ::unlinkat(folders_[entry.folder].fd.Get(), entry.temporary.c_str(), 0);
    entries_.pop_back();
}

std::vector<int> UserFileBatch::Commit()
{
    std::vector<int> fds, errors;
    for (const Entry &entry : entries_)
        fds.push_back(entry.fd.Get());
    FlushAll(fds, errors);
    std::vector<bool> renamedIn(folders_.size(), false);
    bool ended = false;
    for (std::size_t i = 0; i < entries_.size(); ++i)
    {
        Entry &entry = entries_[i];
        const int folder = folders_[entry.folder].fd.Get();
        int &error = errors[i];
        if (::close(entry.fd.Release()) != 0 && !error)
            error = LastError();
        if (ended)
            error = ECANCELED;
        else if (!error && !StillTheFile(folder, entry.name, entry.expecting ? &entry.expected : nullptr))
            error = ESTALE;
        else if (!error && ::renameat(folder, entry.temporary.c_str(), folder, entry.name.c_str()) != 0)
            error = LastError();
        if (error)
            ::unlinkat(folder, entry.temporary.c_str(), 0);
        else
            renamedIn[entry.folder] = true;
        ended = ended || (error && error != ESTALE);
    }
    // The renames stand whatever a folder's flush says: there is nothing to undo.
    std::vector<int> folders, ignored;
    for (std::size_t i = 0; i < folders_.size(); ++i)
    {
        if (renamedIn[i])
            folders.push_back(folders_[i].fd.Get());
    }
    FlushAll(folders, ignored);
    entries_.clear();
    folders_.clear();
    bytes_ = 0;
    return errors;
}

int WriteUserFileAt(int folder, const std::string &name, std::string_view content, const struct stat *like,
                    const FileId *expected)
{
    return WriteUserFileAt(
        folder, name, [content](int fd) { return WriteAll(fd, content, 0); }, like, expected);
}

int WriteUserFile(const std::string &path, const UserFileWriter &write)
{
    const std::string target = Target(path);
    UniqueFd folder(OpenFolder(FolderOfPath(target)));
    if (!folder)
        return LastError();
    return WriteUserFileAt(folder.Get(), NameOfPath(target), write);
}

int WriteUserFileInPlace(int folder, int fd, std::string_view oldContent, std::string_view newContent,
                         std::string &keptCopy)
{
    keptCopy.clear();
    std::string copy;
    if (int error = WriteCopy(folder, oldContent, copy))
        return error;
    int error = 0;
    // Room for the longer content first, so a full disk stops us before the
    // old bytes are overwritten.
    if (newContent.size() > oldContent.size())
        error = ::posix_fallocate(fd, off_t(oldContent.size()), off_t(newContent.size() - oldContent.size()));
    if (error)
    {
        if (::ftruncate(fd, off_t(oldContent.size())) != 0)
            keptCopy = copy;
    }
    else if (!WriteAll(fd, newContent, 0) || ::ftruncate(fd, off_t(newContent.size())) != 0 || ::fsync(fd) != 0)
    {
        error = LastError();
        if (!Restore(fd, oldContent))
            keptCopy = copy;
    }
    if (keptCopy.empty())
        ::unlinkat(folder, copy.c_str(), 0);
    return error;
}
