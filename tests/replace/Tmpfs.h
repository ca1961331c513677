// A small tmpfs mounted for one test, to fill a file system up. Mounting
// needs root (as in CI); a test skips when it is impossible.
#pragma once

#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class Tmpfs
{
public:
    explicit Tmpfs(const std::string &options = "size=256k")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvel-tmpfs-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        path_ = pattern;
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~Tmpfs()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty())
            ::rmdir(path_.c_str());
    }
    Tmpfs(const Tmpfs &) = delete;
    Tmpfs &operator=(const Tmpfs &) = delete;

    bool Mounted() const { return mounted_; }
    const std::string &Path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

    bool ReadOnly()
    {
        return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    // Fills the file system up with a file named filler, then frees spare bytes.
    void Fill(std::size_t spare = 0)
    {
        std::ofstream(*this / "spare", std::ios::binary) << std::string(spare, 's');
        std::ofstream filler(*this / "filler", std::ios::binary);
        std::string block(4096, 'f');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush())
        {
        }
        filler.close();
        std::filesystem::remove(*this / "spare");
    }

private:
    std::string path_;
    bool mounted_ = false;
};

#define SKIP_UNLESS_MOUNTED(fs) \
    if (!(fs).Mounted())        \
    GTEST_SKIP() << "cannot mount a tmpfs here"
