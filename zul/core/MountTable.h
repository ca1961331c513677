// Reading the kernel's mount table (/proc/self/mounts) into drives.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Drive type codes of the classic drive interface; only these occur here.
inline constexpr int DRIVE_UNKNOWN = 0;  // pseudo file systems: proc, sysfs, tmpfs, ...
inline constexpr int DRIVE_FIXED = 3;    // local file systems on storage
inline constexpr int DRIVE_REMOTE = 4;   // network file systems
inline constexpr int DRIVE_CDROM = 5;    // optical disc file systems

struct DriveInfo
{
    std::string Path;  // the root folder of the drive (its mount point)
    int Type = DRIVE_UNKNOWN;
    std::string FileSystem;
    std::string Device;
};

// The type code for a file system type name as the mount table gives it.
int DriveTypeOf(std::string_view fileSystem);

// One drive per mount point, in the table's order; a mount point mounted
// over again keeps the place of its first mount with the data of its last.
std::vector<DriveInfo> ParseMountTable(std::string_view table);
