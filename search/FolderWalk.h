// The walk of one folder tree for the file search, free of the window half
// so that it can be tested and measured on its own.
//
// Depth first in the order the listings give the entries: a matching
// folder's own hit comes before the hits found inside it. The walk uses an
// explicit stack (trees deeper than the call stack are walked), stays on the
// file system it started on (mount points are reported but not entered),
// never follows a symbolic link to a folder and passes over folders that
// cannot be listed or vanish. Each listing is read through and released
// before the walk goes deeper, so a deep tree holds no open folders.
//
// A share's server follows links itself and shows them as plain folders, so
// the walk enters no folder twice (by the listing's FolderId) and, as a
// backstop for identities that cannot be told, goes no deeper than a limit.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "search/SearchNames.h"

class VDirectory;

struct WalkHooks
{
    // A new listing for a folder path (a local path or an smb:// address).
    std::function<std::unique_ptr<VDirectory>(const std::string &folder)> NewListing;
    // A hit: the entry's full path (original bytes), whether it is a folder, its size.
    std::function<void(const std::string &path, bool folder, std::int64_t size)> Found;
    // True while a skip is pending: each level ends after its current entry.
    std::function<bool()> Skipping;
    // True once the walk must end at once.
    std::function<bool()> Stopping;
    // Folders more levels than this below the root are reported but not entered.
    std::size_t MaxDepth = std::numeric_limits<std::size_t>::max();
};

// The depth limit of a share's walk: real trees are seldom this deep, and a
// server that gives no folder ids repeats a loop through links down to it.
inline constexpr std::size_t ShareWalkDepth = 128;

// Walks the tree below root (root itself is not reported).
void WalkFolder(const NamePattern &pattern, const std::string &root, const WalkHooks &hooks);
