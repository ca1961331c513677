// Where the benchmarks run when no work folder is named: tmpfs, where the disk
// does not hide what the program costs; /var/tmp, on the machine's disk; and,
// as root, an ext4 file system of its own on a loop device, mounted with the
// default options as a disk is.
#pragma once

#include "replace/LoopExt4.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

inline std::vector<std::string> DefaultWorkFolders(std::unique_ptr<LoopExt4> &loop)
{
    std::vector<std::string> works{"/dev/shm", "/var/tmp"};
    loop = std::make_unique<LoopExt4>("2G", "");
    if (loop->Mounted())
        works.push_back(loop->Path());
    else
        std::printf("no loop-mounted ext4 (needs root): measuring on tmpfs and /var/tmp only\n\n");
    return works;
}
