// A file of this process that a fuzz entry fills with its input, for code
// that reads named files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

inline std::string ScratchPath(const std::string &tag)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::is_directory("/dev/shm", error)
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path(error);
    return (folder / ("tarvel_fuzz_" + tag + "_" + std::to_string(::getpid()))).string();
}

inline bool FillScratch(const std::string &path, const std::uint8_t *data, std::size_t size)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

// Removed when the process ends.
struct ScratchFile
{
    std::string path;
    explicit ScratchFile(const std::string &tag) : path(ScratchPath(tag)) {}
    ~ScratchFile() { std::remove(path.c_str()); }
};
