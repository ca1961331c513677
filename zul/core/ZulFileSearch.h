// Finding files by name below a folder.
#pragma once

#include <string>
#include <vector>

// Appends to files the full paths of all regular files below folder, in its
// sub-folders too, whose names match any of masks (MatchMask rules). The walk
// stays on the folder's file system, follows no symbolic links, visits no
// folder twice and passes over folders it cannot read. Within a folder,
// names come in byte order, its files before its sub-folders' files.
// False if folder itself cannot be read. With linkedFiles, a symbolic link
// whose target is a regular file is listed too, under the link's own path.
bool ZulRecursiveFileSearch(const std::string &folder, const std::vector<std::string> &masks,
                            std::vector<std::string> &files, bool linkedFiles = false);
