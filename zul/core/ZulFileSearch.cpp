/*
 * Collects the files below a folder whose names match one of several masks. The search keeps a
 * stack of pending paths and has one FolderWalk list each of them, appending matching files to the
 * result and pushing sub-folders back on the stack. The walk object lives for the whole search,
 * because its starting device and its set of seen folders decide which folders are entered. Within
 * a folder, files come out sorted and ahead of those in its sub-folders.
 */
#include "zul/core/ZulFileSearch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "zul/core/ZulString.h"

namespace
{

using FolderId = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

struct Listing
{
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

bool AnyMatch(const std::vector<std::string> &masks, const char *name)
{
    return std::any_of(masks.begin(), masks.end(), [&](const std::string &mask) { return MatchMask(mask, name); });
}

// The entry's type without following links; asks the file system only when
// the listing leaves it open.
unsigned char TypeOf(DIR *dir, const dirent *entry)
{
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type;
    struct stat info;
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    if (S_ISLNK(info.st_mode))
        return DT_LNK;
    return S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
}

// Flag 0 makes fstatat follow the link, so a dangling link or one to a folder gives false.
bool LinksToFile(DIR *dir, const dirent *entry)
{
    struct stat info;
    return ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

// One walk: remembers the folders it has listed and the device it started on.
class FolderWalk
{
public:
    // Keeps a reference to masks, which must outlive the walk.
    FolderWalk(const std::vector<std::string> &masks, bool linkedFiles)
        : masks_(masks), linkedFiles_(linkedFiles)
    {
    }

    // Lists one folder unless it was seen before or lies on another device.
    bool List(const std::string &path, Listing &listing)
    {
        DIR *dir = ::opendir(path.c_str());
        if (!dir)
            return false;
        bool fresh = Enter(dir);
        while (fresh)
        {
            const dirent *entry = ::readdir(dir);
            if (!entry)
                break;
            const char *name = entry->d_name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            unsigned char type = TypeOf(dir, entry);
            if (type == DT_DIR)
                listing.folders.emplace_back(name);
            else if ((type == DT_REG || (type == DT_LNK && linkedFiles_ && LinksToFile(dir, entry))) &&
                     AnyMatch(masks_, name))
                listing.files.emplace_back(name);
        }
        ::closedir(dir);
        // True for an empty folder too; false means it could not be opened or Enter turned it
        // down.
        return fresh;
    }

private:
    // Checks the opened folder rather than its path, so a folder reached by two paths is listed
    // once.
    bool Enter(DIR *dir)
    {
        struct stat info;
        if (::fstat(::dirfd(dir), &info) != 0)
            return false;
        // The first folder entered fixes the device for the rest of the walk.
        if (!device_)
            device_ = std::uint64_t(info.st_dev);
        return *device_ == std::uint64_t(info.st_dev) &&
               seen_.emplace(std::uint64_t(info.st_dev), std::uint64_t(info.st_ino)).second;
    }

    const std::vector<std::string> &masks_;
    bool linkedFiles_;
    std::optional<std::uint64_t> device_;
    std::set<FolderId> seen_;
};

std::string Join(const std::string &folder, const std::string &name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

bool ZulRecursiveFileSearch(const std::string &folder, const std::vector<std::string> &masks,
                            std::vector<std::string> &files, bool linkedFiles)
{
    if (folder.empty())
        return false;
    FolderWalk walk(masks, linkedFiles);
    // An explicit stack: folder trees can be deeper than the call stack.
    std::vector<std::string> pending{folder};
    bool first = true;
    while (!pending.empty())
    {
        std::string path = std::move(pending.back());
        pending.pop_back();
        Listing listing;
        // Only a failure on the starting folder fails the search. A later one leaves listing
        // empty, so the loops below add nothing and the walk goes on.
        if (!walk.List(path, listing) && first)
            return false;
        first = false;
        std::sort(listing.files.begin(), listing.files.end());
        std::sort(listing.folders.begin(), listing.folders.end());
        for (const std::string &name : listing.files)
            files.push_back(Join(path, name));
        // Pushed in reverse because the stack is popped from the back: with sub-folders a and b, b
        // goes in first, so a and everything under it are listed before b.
        for (auto it = listing.folders.rbegin(); it != listing.folders.rend(); ++it)
            pending.push_back(Join(path, *it));
    }
    return true;
}
