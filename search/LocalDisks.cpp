/*
 * Picks a mount by its drive type first, then rules out four image formats by the exact file
 * system name, case included.
 */
#include "search/LocalDisks.h"

#include <array>
#include <string_view>

bool IsLocalDisk(const DriveInfo &drive)
{
    using namespace std::string_view_literals;
    static constexpr std::array Images = {"squashfs"sv, "erofs"sv, "fuse.snapfuse"sv, "cramfs"sv};
    if (drive.Type != DRIVE_FIXED && drive.Type != DRIVE_REMOTE)
        return false;
    for (std::string_view image : Images)
    {
        if (drive.FileSystem == image)
            return false;
    }
    return true;
}
