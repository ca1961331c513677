// A listing of one folder's entries, read as the folder is walked.
//
// Entry types come from the listing itself; the file system is asked about
// an entry (a stat call) only when the listing does not say whether it is a
// folder, and for its size only when EntrySize is called. A symbolic link is
// never a folder here, so walks built on IsFolder do not follow links.
// The entries "." and ".." are never reported.
//
// The operations are virtual so that listings of other sources (network
// shares) can be offered through the same interface.
#pragma once

#include <dirent.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "zul/core/FileAccess.h"

class VDirectory
{
public:
    VDirectory() = default;
    virtual ~VDirectory();
    VDirectory(const VDirectory &) = delete;
    VDirectory &operator=(const VDirectory &) = delete;

    // Opens a listing of "folder/mask" (mask with '*' and '?'; "*" and "*.*"
    // give every entry) or of a plain folder path, and stands on its first
    // entry. False if the folder cannot be read or has no such entry.
    virtual bool FirstEntry(const std::string &spec);
    // Opens a listing of the sub-folder name of the folder open as parent
    // (a descriptor), never through a link, and stands on its first entry;
    // path is its full path, for FullPath and for sources without
    // descriptors. False if it cannot be read or is empty.
    virtual bool FirstEntryAt(int parent, const std::string &name, const std::string &path);
    // A descriptor of the folder listed, which the caller owns and which
    // stays valid after the listing ends; -1 for sources without descriptors.
    virtual int TakeFolder();
    virtual bool NextEntry();  // false when there is no further entry
    virtual bool EndListing();

    virtual const std::string &EntryName() const { return name_; }
    virtual bool IsFolder();
    virtual bool IsLink();
    // The size of a file (a link: of its target), 0 for folders and on failure.
    virtual std::int64_t EntrySize();
    // A folder on which another file system is mounted.
    virtual bool IsMountPoint();
    // A regular file (not through a link).
    virtual bool IsFile();
    // The entry's own identity (a link's, not its target's); none on failure.
    virtual std::optional<FileId> EntryId();

    // The identity of the folder being listed, the same however it was reached
    // (a link to it, another path): a walk enters no folder twice. None when the
    // source cannot tell.
    struct FolderKey
    {
        std::string Volume;
        std::uint64_t Id = 0;
        auto operator<=>(const FolderKey &) const = default;
    };
    virtual std::optional<FolderKey> FolderId();


    const std::string &Folder() const { return folder_; }
    std::string FullPath() const;

private:
    bool Start(DIR *dir);
    bool Advance();
    unsigned char Type();

    DIR *dir_ = nullptr;
    std::string folder_;
    std::string mask_;  // empty for every entry
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;  // 0: unknown (no file has inode 0)
    std::string name_;
    unsigned char type_ = DT_UNKNOWN;
    std::optional<std::int64_t> size_;
};
