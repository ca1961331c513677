// The file system as a set of drives (the mounted file systems) and the
// maker of folder listings. One object per process, made on first use; it
// may be used from any thread.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "zul/core/MountTable.h"

class VDirectory;

class FileDevice
{
public:
    static FileDevice *Instance();

    // The drives as read from the mount table at construction or at the
    // last Refresh.
    int GetNumDrives() const;
    std::optional<DriveInfo> GetDriveInfo(int index) const;
    bool Refresh();  // rereads the mount table; false if it cannot be read
    bool IsMountPoint(const std::string &path) const;

    // A new listing object for local folders.
    std::unique_ptr<VDirectory> GetDir() const;
    // Deletes a file (not a folder); false when it could not be deleted.
    bool DeleteFile(const std::string &path);

private:
    FileDevice();
    void Use(std::vector<DriveInfo> drives);

    mutable std::mutex mutex_;
    std::vector<DriveInfo> drives_;
    std::set<std::string> mountPoints_;
};
