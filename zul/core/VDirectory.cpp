#include "zul/core/VDirectory.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "zul/core/FileDevice.h"
#include "zul/core/ZulString.h"

namespace
{

bool HasWildcard(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

bool IsDirectory(const std::string &path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Splits a listing specification into the folder and the name mask.
void SplitSpec(const std::string &spec, std::string &folder, std::string &mask)
{
    std::string last = NameOfPath(spec);
    if (!HasWildcard(last) && IsDirectory(spec))
    {
        folder = spec;
        mask.clear();
        return;
    }
    folder = FolderOfPath(spec);
    mask = last == "*" || last == "*.*" ? std::string() : last;
}

// The last folder opened through a long path on this thread, kept open so
// that a walk going deeper opens the next level relative to it: without it
// every level of a deep tree would be looked up from the top again.
struct LongPathAnchor
{
    std::string path;
    int fd = -1;
    ~LongPathAnchor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Where an open of folder can start: fd and the offset of the rest.
    bool Below(const std::string &folder, int &start, std::size_t &at) const
    {
        if (fd < 0 || folder.size() <= path.size() + 1 || folder.compare(0, path.size(), path) != 0 ||
            folder[path.size()] != '/')
            return false;
        start = fd;
        at = path.size() + 1;
        return true;
    }
    void Keep(const std::string &folder, int folderFd)
    {
        int copy = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
        if (fd >= 0)
            ::close(fd);
        fd = copy;
        path = copy >= 0 ? folder : std::string();
    }
};

thread_local LongPathAnchor anchor;

// opendir for paths of any length: one longer than the system's limit is
// opened a piece at a time, each piece relative to the folder before it.
DIR *OpenFolderPath(const std::string &folder)
{
    if (folder.size() < PATH_MAX)
        return ::opendir(folder.c_str());
    int start = AT_FDCWD;
    std::size_t at = 0;
    anchor.Below(folder, start, at);
    int fd = start;
    while (at < folder.size())
    {
        std::size_t end = folder.size();
        if (end - at >= PATH_MAX)
        {
            end = folder.rfind('/', at + PATH_MAX - 1);
            if (end == std::string::npos || end <= at)
                end = at + 1;  // a piece that is a single "/"
        }
        std::string piece = folder.substr(at, end - at);
        int next = ::openat(fd, piece.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd != start)
            ::close(fd);
        if (next < 0)
            return nullptr;
        fd = next;
        at = end;
        while (at < folder.size() && folder[at] == '/')
            at++;
    }
    if (fd == start)
        return nullptr;
    anchor.Keep(folder, fd);
    DIR *dir = ::fdopendir(fd);
    if (!dir)
        ::close(fd);
    return dir;
}

}  // namespace

VDirectory::~VDirectory()
{
    EndListing();
}

bool VDirectory::FirstEntry(const std::string &spec)
{
    EndListing();
    if (spec.empty())
        return false;
    SplitSpec(spec, folder_, mask_);
    return Start(OpenFolderPath(folder_));
}

bool VDirectory::FirstEntryAt(int parent, const std::string &name, const std::string &path)
{
    EndListing();
    folder_ = path;
    mask_.clear();
    int fd = OpenFolderAt(parent, name);
    DIR *dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir && fd >= 0)
        ::close(fd);
    return Start(dir);
}

bool VDirectory::Start(DIR *dir)
{
    dir_ = dir;
    if (!dir_)
        return false;
    struct stat info;
    bool known = ::fstat(::dirfd(dir_), &info) == 0;
    device_ = known ? std::uint64_t(info.st_dev) : 0;
    inode_ = known ? std::uint64_t(info.st_ino) : 0;
    return Advance();
}

int VDirectory::TakeFolder()
{
    return dir_ ? ::fcntl(::dirfd(dir_), F_DUPFD_CLOEXEC, 0) : -1;
}

bool VDirectory::NextEntry()
{
    return dir_ && Advance();
}

bool VDirectory::Advance()
{
    while (const dirent *entry = ::readdir(dir_))
    {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (!mask_.empty() && !MatchStr(mask_, name))
            continue;
        name_.assign(name);
        type_ = entry->d_type;
        size_.reset();
        return true;
    }
    name_.clear();
    return false;
}

bool VDirectory::EndListing()
{
    bool wasOpen = dir_ != nullptr;
    if (dir_)
        ::closedir(dir_);
    dir_ = nullptr;
    name_.clear();
    return wasOpen;
}

unsigned char VDirectory::Type()
{
    if (type_ != DT_UNKNOWN || !dir_ || name_.empty())
        return type_;
    // Some file systems do not fill in the entry type.
    struct stat info;
    if (::fstatat(::dirfd(dir_), name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0)
        type_ = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
    return type_;
}

bool VDirectory::IsFolder()
{
    return Type() == DT_DIR;
}

bool VDirectory::IsLink()
{
    return Type() == DT_LNK;
}

bool VDirectory::IsFile()
{
    return Type() == DT_REG;
}

std::optional<FileId> VDirectory::EntryId()
{
    struct stat info;
    if (!dir_ || name_.empty() || ::fstatat(::dirfd(dir_), name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FileId::Of(info);
}

std::int64_t VDirectory::EntrySize()
{
    if (size_)
        return *size_;
    size_ = 0;
    if (!dir_ || name_.empty() || IsFolder())
        return 0;
    struct stat info;
    if (::fstatat(::dirfd(dir_), name_.c_str(), &info, 0) == 0 && !S_ISDIR(info.st_mode))
        size_ = std::int64_t(info.st_size);
    return *size_;
}

bool VDirectory::IsMountPoint()
{
    if (!dir_ || !IsFolder())
        return false;
    struct stat info;
    if (::fstatat(::dirfd(dir_), name_.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        std::uint64_t(info.st_dev) != device_)
        return true;
    // Bind mounts keep the device of their source.
    return FileDevice::Instance()->IsMountPoint(FullPath());
}

std::optional<VDirectory::FolderKey> VDirectory::FolderId()
{
    if (!dir_ || inode_ == 0)
        return std::nullopt;
    return FolderKey{std::to_string(device_), inode_};
}

std::string VDirectory::FullPath() const
{
    return PathInFolder(folder_, name_);
}
