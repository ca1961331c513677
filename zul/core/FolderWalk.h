// The one walk of a folder tree, for the file search and the replacement.
//
// Depth first in the order the listings give the entries: a matching
// folder's own hit comes before the hits found inside it. The walk uses an
// explicit stack (trees deeper than the call stack are walked), stays on the
// file system it started on (mount points are reported but not entered),
// never follows a symbolic link, enters no folder twice (a share's link to
// its own folder looks like a plain folder) and goes no deeper than a limit.
// Below the root every folder is opened relative to its parent's descriptor
// and never through a link, so a folder swapped for a link during the walk
// leads nowhere. Folders that cannot be listed or vanish are passed over.
// Each listing is read through and released before the walk goes deeper;
// only one descriptor a level stays open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "zul/core/FileAccess.h"

class VDirectory;

// What the walk found, valid during the Found call only.
struct WalkEntry
{
    const std::string &Path;    // full path, the original bytes
    const std::string &Folder;  // full path of the folder holding it
    const std::string &Name;
    int FolderFd;               // that folder, open; -1 for sources without descriptors
    bool IsFolder;
    bool IsFile;                // a regular file (not through a link)
    bool IsLink;
    std::int64_t Size;          // of a file (a link: its target's); 0 for folders
    std::optional<FileId> Id;   // the entry's own, when WithIds
};

struct WalkHooks
{
    // A new listing for a folder path; none gives local listings.
    std::function<std::unique_ptr<VDirectory>(const std::string &folder)> NewListing;
    // The path of name in folder; none joins with '/'.
    std::function<std::string(const std::string &folder, const std::string &name)> Join;
    // Which names are hits.
    std::function<bool(const std::string &name)> Matches;
    std::function<void(const WalkEntry &entry)> Found;
    // True while a skip is pending: each level ends after its current entry.
    std::function<bool()> Skipping;
    // True once the walk must end at once.
    std::function<bool()> Stopping;
    // Hits carry their identity (one more status call each).
    bool WithIds = false;
    // Levels below the root that are entered at most.
    int MaxDepth = 1 << 20;
};

// Walks the tree below root (root itself is not reported). False when root
// cannot be listed.
bool WalkFolder(const std::string &root, const WalkHooks &hooks);
