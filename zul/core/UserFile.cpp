#include "zul/core/UserFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>

namespace
{

// The file that path names, links resolved; path itself when it does not exist yet.
std::string Target(const std::string &path, UserFileLinks links)
{
    // Only a link as the last part matters: the rename happens in its folder.
    struct stat info;
    if (links == UserFileLinks::REPLACE || ::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    std::unique_ptr<char, decltype(&free)> real(::realpath(path.c_str(), nullptr), &free);
    return real ? std::string(real.get()) : path;
}

std::string FolderOf(const std::string &path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

int LastError()
{
    return errno ? errno : EIO;
}

// A new, empty file beside target, under a short hidden name no other writer
// uses (a long file name could not take a suffix). Returns its descriptor or -1.
int CreateBeside(const std::string &target, std::string &name)
{
    static std::atomic<unsigned> counter{0};
    const std::string prefix = FolderOf(target) + "/.tarvel-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        name = prefix + std::to_string(counter++) + ".tmp";
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The old file's owner, group and permissions for the new one, before any
// content goes in. A user who may not give the file away keeps what he can.
void TakeOwnership(int fd, const struct stat &old)
{
    bool owned = ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, uid_t(-1), old.st_gid) == 0;
    (void)owned;  // otherwise the new file stays the writer's own
    ::fchmod(fd, old.st_mode & 07777);
}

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

// Writes a flushed copy of content, target's old content, beside target; name
// is the copy's. 0 or the error.
int WriteCopyBeside(const std::string &target, std::string_view content, std::string &name)
{
    int fd = CreateBeside(target, name);
    if (fd < 0)
        return LastError();
    struct stat old;
    if (::stat(target.c_str(), &old) == 0)
        TakeOwnership(fd, old);
    bool written = WriteAll(fd, content, 0) && ::fsync(fd) == 0;
    int error = written ? 0 : LastError();
    if (::close(fd) != 0 && !error)
        error = LastError();
    if (error)
        ::unlink(name.c_str());
    return error;
}

// Puts content back into the open file at its old length; true when flushed.
bool Restore(int fd, std::string_view content)
{
    return WriteAll(fd, content, 0) && ::ftruncate(fd, off_t(content.size())) == 0 && ::fsync(fd) == 0;
}

// The new file takes like's owner and permissions, else the old file's.
int WriteNew(const std::string &path, const UserFileWriter &write, UserFileLinks links, const struct stat *like)
{
    const std::string target = Target(path, links);
    std::string temporary;
    int fd = CreateBeside(target, temporary);
    if (fd < 0)
        return LastError();
    struct stat old;
    if (like)
        TakeOwnership(fd, *like);
    else if (::stat(target.c_str(), &old) == 0)
        TakeOwnership(fd, old);
    errno = 0;
    bool written = write(fd, temporary) && ::fsync(fd) == 0;
    int error = written ? 0 : LastError();
    if (::close(fd) != 0 && !error)
        error = LastError();
    if (!error && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = LastError();
    if (error)
        ::unlink(temporary.c_str());
    return error;
}

UserFileWriter Writing(std::string_view content)
{
    return [content](int fd, const std::string &) { return WriteAll(fd, content, 0); };
}

}  // namespace

int WriteUserFile(const std::string &path, const UserFileWriter &write, UserFileLinks links)
{
    return WriteNew(path, write, links, nullptr);
}

int WriteUserFile(const std::string &path, std::string_view content, UserFileLinks links)
{
    return WriteNew(path, Writing(content), links, nullptr);
}

int WriteUserFileLike(const std::string &path, std::string_view content, const struct stat &like,
                      UserFileLinks links)
{
    return WriteNew(path, Writing(content), links, &like);
}

int WriteUserFileInPlace(const std::string &path, std::string_view oldContent, std::string_view newContent,
                         std::string &keptCopy)
{
    keptCopy.clear();
    const std::string target = Target(path, UserFileLinks::FOLLOW);
    std::string copy;
    if (int error = WriteCopyBeside(target, oldContent, copy))
        return error;
    int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
    {
        int error = LastError();
        ::unlink(copy.c_str());
        return error;
    }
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
    else if (!WriteAll(fd, newContent, 0) || ::ftruncate(fd, off_t(newContent.size())) != 0 ||
             ::fsync(fd) != 0)
    {
        error = LastError();
        if (!Restore(fd, oldContent))
            keptCopy = copy;
    }
    ::close(fd);
    if (keptCopy.empty())
        ::unlink(copy.c_str());
    return error;
}
