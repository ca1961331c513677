/*
 * Opens files and folders, takes paths apart and joins them, and moves blocks of bytes at given
 * offsets. Each open goes through OpenAt, which repeats a call cut short by a signal; the
 * regular-file openers pass its result to KeepRegular, which judges the descriptor itself, so the
 * path cannot change between check and use. The caller owns the descriptor it gets back. On
 * failure errno carries the reason, so cleanup in between must preserve it.
 */
#include "zul/core/FileAccess.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace
{

// Never blocks on a FIFO or a device, never makes a terminal ours.
constexpr int OpenFlags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

int OpenAt(int folder, const char *name, int flags, mode_t mode = 0)
{
    int fd;
    do
        fd = ::openat(folder, name, flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Keeps fd only if it is a regular file; reads then block as usual unless
// the caller asked for O_NONBLOCK in flags.
int KeepRegular(int fd, int flags, struct stat *info)
{
    if (fd < 0)
    {
        // A FIFO without a reader, or a device without its hardware.
        if (errno == ENXIO)
            errno = EINVAL;
        return -1;
    }
    struct stat own;
    // A caller's struct is filled even when the file is then refused.
    struct stat &status = info ? *info : own;
    bool known = ::fstat(fd, &status) == 0;
    if (!known || !S_ISREG(status.st_mode))
    {
        // close may overwrite errno, so the reason is saved across it. A successful fstat leaves
        // no error of its own, hence EINVAL.
        int error = known ? EINVAL : errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept
{
    if (this != &other)
        Reset(other.Release());
    return *this;
}

int UniqueFd::Release()
{
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::Reset(int fd)
{
    // fd must not be the descriptor already held: it would be closed here and its dead number
    // kept.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = fd;
}

int OpenRegularFile(const std::string &path, int flags, struct stat *info)
{
    // KeepRegular gets the caller's own flags, so it can tell a requested O_NONBLOCK from the one
    // added for the open.
    return KeepRegular(OpenAt(AT_FDCWD, path.c_str(), flags | OpenFlags), flags, info);
}

int OpenRegularAt(int folder, const std::string &name, int flags, struct stat *info)
{
    return KeepRegular(OpenAt(folder, name.c_str(), flags | O_NOFOLLOW | OpenFlags), flags, info);
}

int OpenFolder(const std::string &path)
{
    return OpenAt(AT_FDCWD, path.c_str(), O_RDONLY | O_DIRECTORY | OpenFlags);
}

int OpenFolderAt(int folder, const std::string &name)
{
    return OpenAt(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | OpenFlags);
}

int OpenFolderBelow(int root, std::string_view relative)
{
    // Opening "." gives a descriptor of our own: the loop may close each one it leaves while root
    // stays open for the caller.
    int fd = OpenAt(root, ".", O_RDONLY | O_DIRECTORY | OpenFlags);
    while (fd >= 0 && !relative.empty())
    {
        std::size_t slash = relative.find('/');
        std::string part(relative.substr(0, slash));
        relative = slash == std::string_view::npos ? std::string_view() : relative.substr(slash + 1);
        // Doubled, leading and trailing slashes yield empty parts: "a//b/" steps into a, then b.
        if (part.empty() || part == ".")
            continue;
        // ".." could climb out of root.
        int next = part == ".." ? (errno = EACCES, -1) : OpenFolderAt(fd, part);
        int error = errno;
        ::close(fd);
        errno = error;
        fd = next;
    }
    return fd;
}

int CreatePrivateAt(int folder, std::string &name)
{
    // Shared by all threads, while the process id separates processes. A leftover file with the
    // same name makes O_EXCL fail with EEXIST, and the next number is tried.
    static std::atomic<unsigned> counter{0};
    const std::string prefix = ".tarvel-" + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        // Short: a long file name beside it could not take a suffix.
        name = prefix + std::to_string(counter++) + ".tmp";
        int fd = OpenAt(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

std::string FolderOfPath(const std::string &path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOfPath(const std::string &path)
{
    // A path ending in '/' has an empty last part: "/a/b/" gives "".
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

std::string PathInFolder(const std::string &folder, std::string_view name)
{
    // WithSlash would turn an empty folder into "/", making a relative name absolute.
    std::string path = folder.empty() ? folder : WithSlash(folder);
    path += name;
    return path;
}

bool ReadAll(int fd, void *out, std::size_t size, off_t at, std::size_t &got)
{
    got = 0;
    while (got < size)
    {
        // pread leaves the descriptor's offset alone and may return less than asked, so the loop
        // continues after the bytes already received.
        ssize_t done = ::pread(fd, static_cast<char *>(out) + got, size - got, at + off_t(got));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return false;
        if (done == 0)
            break;
        got += std::size_t(done);
    }
    return true;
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
            // pwrite sets no errno when it returns 0, and trying again might never end.
            if (done == 0)
                errno = ENOSPC;
            return false;
        }
        content.remove_prefix(std::size_t(done));
        at += done;
    }
    return true;
}
