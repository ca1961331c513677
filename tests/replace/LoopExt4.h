// A small ext4 file system of its own, made in a file and mounted through a
// loop device, for tests and benchmarks that must write to a real disk file
// system. Mounting needs root (as in CI); Mounted() says whether it worked.
#pragma once

#include "core/RunQuietly.h"

#include <fcntl.h>
#include <linux/ioctl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

class LoopExt4
{
public:
    // options: mount options; noauto_da_alloc stops ext4 from flushing a file
    // renamed over another on its own, so that only our flushes count.
    explicit LoopExt4(const std::string &size = "256M", std::string options = "noauto_da_alloc")
        : options_(std::move(options))
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvel-ext4-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        folder_ = pattern;
        image_ = folder_ + "/image";
        path_ = folder_ + "/mnt";
        std::filesystem::create_directory(path_);
        mounted_ = RunQuietly({"truncate", "-s", size, image_}) && RunQuietly({"mkfs.ext4", "-q", "-F", image_}) && Mount();
    }
    ~LoopExt4()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
    }
    LoopExt4(const LoopExt4 &) = delete;
    LoopExt4 &operator=(const LoopExt4 &) = delete;

    bool Mounted() const { return mounted_; }
    const std::string &Path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

    // A power cut: the file system stops at once, without writing what it
    // holds in memory, not even its journal; then it is mounted again, and
    // shows what had reached the disk. False when that cannot be done.
    bool PowerCut()
    {
        // EXT4_IOC_SHUTDOWN with EXT4_GOING_FLAGS_NOLOGFLUSH, from the kernel's ext4 header.
        constexpr unsigned long Shutdown = _IOR('X', 125, unsigned);
        unsigned noLogFlush = 2;
        int root = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool down = root >= 0 && ::ioctl(root, Shutdown, &noLogFlush) == 0;
        if (root >= 0)
            ::close(root);
        mounted_ = !(down && ::umount(path_.c_str()) == 0);
        return down && !mounted_ && TakeACopy() && (mounted_ = Mount());
    }

private:
    // The file system can outlive its umount: a mount namespace made meanwhile
    // by any process (unshare --mount, a service with a private /tmp) holds a
    // copy of every mount. Mounting the image again would then reuse its loop
    // device and give back the shut-down file system, whose files cannot be
    // read, and what that one still holds could reach the image later. A copy
    // of the image is what reached the disk, with a loop device of its own.
    bool TakeACopy()
    {
        const std::string copy = image_ + ".copy";
        return RunQuietly({"cp", "--sparse=always", image_, copy}) && ::rename(copy.c_str(), image_.c_str()) == 0;
    }

    bool Mount()
    {
        return RunQuietly({"mount", "-t", "ext4", "-o", options_.empty() ? "loop" : "loop," + options_, image_, path_});
    }

    std::string options_, folder_, image_, path_;
    bool mounted_ = false;
};

#define SKIP_UNLESS_EXT4(fs) \
    if (!(fs).Mounted())     \
    GTEST_SKIP() << "cannot make and mount an ext4 file system on a loop device here (needs root, mkfs.ext4 and loop devices)"
