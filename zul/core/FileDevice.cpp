/*
 * Keeps a snapshot of the mounted file systems, taken from the kernel's mount table when the
 * single instance is made and again on each Refresh. Use swaps in the drive list and the set of
 * mount points under one lock, so both describe the same reading.
 */
#include "zul/core/FileDevice.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "zul/core/VDirectory.h"

FileDevice *FileDevice::Instance()
{
    static FileDevice device;
    return &device;
}

FileDevice::FileDevice()
{
    Refresh();
}

bool FileDevice::Refresh()
{
    std::ifstream in("/proc/self/mounts");
    // An unreadable table leaves the previous snapshot in place.
    if (!in)
        return false;
    std::stringstream table;
    table << in.rdbuf();
    Use(ParseMountTable(table.str()));
    return true;
}

void FileDevice::Use(std::vector<DriveInfo> drives)
{
    std::set<std::string> points;
    for (const DriveInfo &drive : drives)
        points.insert(drive.Path);
    std::lock_guard lock(mutex_);
    drives_ = std::move(drives);
    mountPoints_ = std::move(points);
}

int FileDevice::GetNumDrives() const
{
    std::lock_guard lock(mutex_);
    return int(drives_.size());
}

std::optional<DriveInfo> FileDevice::GetDriveInfo(int index) const
{
    std::lock_guard lock(mutex_);
    // A Refresh in another thread may shorten the list after the caller asked for its length, so
    // an outdated index gives nullopt.
    if (index < 0 || std::size_t(index) >= drives_.size())
        return std::nullopt;
    return drives_[std::size_t(index)];
}

bool FileDevice::IsMountPoint(const std::string &path) const
{
    std::lock_guard lock(mutex_);
    return mountPoints_.count(path) > 0;
}

std::unique_ptr<VDirectory> FileDevice::GetDir() const
{
    return std::make_unique<VDirectory>();
}

bool FileDevice::DeleteFile(const std::string &path)
{
    // unlink refuses folders by itself.
    return !path.empty() && ::unlink(path.c_str()) == 0;
}
