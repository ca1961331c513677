/*
 * Lists the regular files whose names match, by hooks given to the folder walk, and later reopens
 * their folders relative to a root descriptor. Sorting by folder is what lets FolderCursor get by
 * with one open descriptor.
 */
#include "replace/ReplaceFiles.h"

#include "zul/core/FolderWalk.h"
#include "zul/core/ZulString.h"

#include <algorithm>
#include <tuple>

namespace
{

// With root "/a/b", folder "/a/b/c/d" gives "c/d" and the root itself gives "". folder is expected
// to begin with root; this is not checked.
std::string Below(const std::string &root, const std::string &folder)
{
    std::string relative = folder.substr(std::min(root.size(), folder.size()));
    relative.erase(0, relative.find_first_not_of('/'));
    return relative;
}

}  // namespace

FileListing ListFilesToReplace(const std::string &root, const std::vector<std::string> &masks,
                               const std::function<bool()> &stopping)
{
    FileListing listing;
    WalkHooks hooks;
    hooks.WithIds = true;
    hooks.Stopping = stopping;
    hooks.Matches = [&masks](const std::string &name) {
        return std::any_of(masks.begin(), masks.end(), [&](const std::string &mask) { return MatchMask(mask, name); });
    };
    hooks.Found = [&](const WalkEntry &entry) {
        if (entry.IsFolder)
            return;
        if (entry.IsLink)
            listing.Links++;
        else if (!entry.IsFile || !entry.Id)
            listing.Special++;
        else
            listing.Files.push_back({Below(root, entry.Folder), entry.Name, entry.Path, *entry.Id});
    };
    listing.Listed = WalkFolder(root, hooks);
    std::sort(listing.Files.begin(), listing.Files.end(), [](const ListedFile &a, const ListedFile &b) {
        return std::tie(a.Folder, a.Name) < std::tie(b.Folder, b.Name);
    });
    return listing;
}

int FolderCursor::Open(const std::string &relative)
{
    // open_ tells the initial empty path_ from the root's own "". A failed open is remembered too,
    // so it is not retried for the folder's other files.
    if (!open_ || relative != path_)
    {
        fd_.Reset(OpenFolderBelow(root_, relative));
        path_ = relative;
        open_ = true;
    }
    return fd_.Get();
}
