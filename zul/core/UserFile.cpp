#include "zul/core/UserFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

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

}  // namespace

bool WriteAll(int fd, std::string_view content, off_t at)
{
    while (!content.empty())
    {
        ssize_t done = ::pwrite(fd, content.data(), content.size(), at);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
        {
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        content.remove_prefix(std::size_t(done));
        at += done;
    }
    return true;
}

int WriteUserFileAt(int folder, const std::string &name, const UserFileWriter &write, const struct stat *like,
                    const FileId *expected)
{
    std::string temporary;
    UniqueFd fd(CreatePrivateAt(folder, temporary));
    if (!fd)
        return LastError();
    struct stat old;
    if (like)
        TakeOwnership(fd.Get(), *like);
    else if (::fstatat(folder, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode))
        TakeOwnership(fd.Get(), old);
    errno = 0;
    int error = write(fd.Get()) && ::fsync(fd.Get()) == 0 ? 0 : LastError();
    if (::close(fd.Release()) != 0 && !error)
        error = LastError();
    if (!error && !StillTheFile(folder, name, expected))
        error = ESTALE;
    if (!error && ::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
        error = LastError();
    if (error)
        ::unlinkat(folder, temporary.c_str(), 0);
    return error;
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
