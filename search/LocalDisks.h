// Which mounted file systems the search walks as local disks.
#pragma once

#include "zul/core/MountTable.h"

// Fixed and network file systems, but not the read-only images that
// packages are mounted from (snap's squashfs and the like).
bool IsLocalDisk(const DriveInfo &drive);
