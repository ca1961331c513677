// A file that lives in memory for the whole fuzzing run, reached through
// its /proc path, so that the filters read and write it as any file.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

class MemoryFile
{
public:
    explicit MemoryFile(const char *name)
        : fd_(memfd_create(name, 0)), path_("/proc/self/fd/" + std::to_string(fd_))
    {
    }
    ~MemoryFile()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    // Replaces the contents; false when the file could not be made.
    bool Set(const std::uint8_t *data, std::size_t size)
    {
        return fd_ >= 0 && ftruncate(fd_, 0) == 0 &&
               (size == 0 || pwrite(fd_, data, size, 0) == static_cast<ssize_t>(size));
    }
    const std::string &Path() const { return path_; }

private:
    int fd_;
    std::string path_;
};
