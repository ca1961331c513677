#include "replace/FileReplacer.h"

#include "zul/core/UserFile.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

namespace
{

class Descriptor
{
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

FileResult Failed(FileOutcome outcome, int error)
{
    FileResult result;
    result.Outcome = outcome;
    result.Error = error;
    return result;
}

}  // namespace

FileReplacer::FileReplacer(ReplaceOptions options, bool makeBackups, std::string backupExt,
                           std::int64_t maxFileSize)
    : options_(std::move(options)), makeBackups_(makeBackups), backupExt_(std::move(backupExt)),
      maxFileSize_(maxFileSize)
{
}

std::int64_t FileReplacer::DefaultMaxFileSize()
{
    long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return std::int64_t(1) << 30;
    return std::int64_t(pages) * pageSize / 2;
}

FileResult FileReplacer::Process(const std::string &path)
{
    // Links are followed: the file a link points to is the one changed.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info;
    if (file.Get() < 0 || ::fstat(file.Get(), &info) != 0)
        return Failed(FileOutcome::CANNOT_OPEN, errno);
    if (!seen_.emplace(std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)).second)
        return Failed(FileOutcome::SEEN, 0);
    if (!S_ISREG(info.st_mode))
        return Failed(FileOutcome::CANNOT_OPEN, EINVAL);
    // A file that may not be written is refused before it is read, also when
    // it holds no occurrence.
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
        return Failed(FileOutcome::CANNOT_OPEN, errno);
    if (info.st_size > maxFileSize_ || !ReadAll(file.Get(), info.st_size))
        return Failed(FileOutcome::CANNOT_READ, errno);
    if (memchr(text_.data(), 0, text_.size()))
        return Failed(FileOutcome::ZERO_BYTE, 0);

    out_.clear();
    std::int64_t count;
    try
    {
        count = ReplaceAll(text_, options_, out_, std::size_t(maxFileSize_));
    }
    catch (const std::bad_alloc &)
    {
        count = -1;
    }
    if (count < 0)
        return Failed(FileOutcome::CANNOT_READ, ENOMEM);
    if (count == 0)
        return FileResult();
    FileResult result = Rewrite(path, info);
    result.Count = count;
    // The rewritten file is a new one: reached again by another path, it is the same.
    if (::stat(path.c_str(), &info) == 0)
        seen_.emplace(std::uint64_t(info.st_dev), std::uint64_t(info.st_ino));
    return result;
}

bool FileReplacer::ReadAll(int fd, std::int64_t size)
{
    try
    {
        // One byte more than the size: a file that grew since is not taken in part.
        text_.resize(std::size_t(size) + 1);
    }
    catch (const std::bad_alloc &)
    {
        errno = ENOMEM;
        return false;
    }
    std::size_t got = 0;
    while (got < text_.size())
    {
        ssize_t n = ::read(fd, text_.data() + got, text_.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        got += std::size_t(n);
    }
    errno = EIO;
    if (got != std::size_t(size))
        return false;
    text_.resize(got);
    return true;
}

FileResult FileReplacer::Rewrite(const std::string &path, const struct stat &info)
{
    FileResult result;
    if (makeBackups_)
    {
        result.Backup = path + backupExt_;
        // An empty extension would name the file itself.
        int error =
            backupExt_.empty() ? EEXIST : WriteUserFileLike(result.Backup, text_, info, UserFileLinks::REPLACE);
        if (error)
        {
            result.Outcome = FileOutcome::BACKUP_FAILED;
            result.Error = error;
            return result;
        }
    }
    // Several hard links share the file: it is changed in place so that they all see it.
    result.Error = info.st_nlink > 1 ? WriteUserFileInPlace(path, text_, out_, result.KeptCopy)
                                     : WriteUserFile(path, out_, UserFileLinks::FOLLOW);
    result.Outcome = result.Error ? FileOutcome::WRITE_FAILED : FileOutcome::REPLACED;
    return result;
}
