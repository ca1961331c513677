// The files of one replacement run: listed below the chosen folder by the
// folder walk, then reached again one folder at a time relative to the
// folder's descriptor, so that nothing outside the folder is ever written.
//
// Links are never followed: a link named like a matching file is passed over
// and counted, whether its target lies inside the folder or not. So are
// FIFOs, sockets and devices.
#pragma once

#include "zul/core/FileAccess.h"

#include <functional>
#include <string>
#include <vector>

struct ListedFile
{
    std::string Folder;  // below the chosen folder, "" for the folder itself
    std::string Name;
    std::string Path;    // full path, for messages
    FileId Id;           // as listed: the file rewritten must still be this one
};

struct FileListing
{
    bool Listed = false;  // the chosen folder could be read
    std::vector<ListedFile> Files;  // grouped by folder, by name within one
    int Links = 0;    // matching names that are symbolic links
    int Special = 0;  // matching names that are FIFOs, sockets or devices
};

// The regular files below root whose names match one of masks (MatchMask rules).
FileListing ListFilesToReplace(const std::string &root, const std::vector<std::string> &masks,
                               const std::function<bool()> &stopping);

// Opens the folders of listed files below root, keeping the last one open:
// the files of one folder come one after another.
class FolderCursor
{
public:
    explicit FolderCursor(int root) : root_(root) {}
    // The folder relative to root, or -1 when it cannot be reached without a link.
    int Open(const std::string &relative);

private:
    int root_;
    std::string path_;
    UniqueFd fd_;
    bool open_ = false;
};
