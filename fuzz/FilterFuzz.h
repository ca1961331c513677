// The body of a filter's fuzz entry: the input goes into a file of this
// process (the filters read named files), is read, and what was read is
// written back through the same filter.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "zul/core/GFilter.h"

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

template <class Filter>
int FuzzReadThenWrite(const char *tag, const std::uint8_t *data, std::size_t size)
{
    static const ScratchFile input(std::string(tag) + "_in");
    static const ScratchFile output(std::string(tag) + "_out");
    if (!FillScratch(input.path, data, size))
        return 0;
    GMemDC surface;
    Filter reader;
    if (!reader.Open(input.path, O_READ) || !reader.ReadSurface(&surface))
        return 0;
    // Small images only: the writer is cheap to check, large ones slow the run.
    if (std::int64_t(surface.X()) * surface.Y() <= 65536) {
        Filter writer;
        if (writer.Open(output.path, O_WRITE))
            writer.WriteSurface(&surface);
    }
    return 0;
}
