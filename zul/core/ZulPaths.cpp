/*
 * Locates the running program's folder through /proc, reads a file's size, and turns sizes and
 * paths into text. The functions keep no shared state and can be called in any order. Failure
 * shows in the result: an empty folder, a size of -1, or an address built from the path as given.
 */
#include "zul/core/ZulPaths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

#include "zul/core/FileAccess.h"
#include "zul/core/ZulString.h"

std::string ZulGetExePath()
{
    // The link's target can be as long as a path can be; grow until it fits.
    for (std::size_t capacity = 256; capacity <= (1u << 20); capacity *= 2)
    {
        std::vector<char> buffer(capacity);
        ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        // readlink cuts a long target silently and adds no terminator, so only a result shorter
        // than the buffer is known to be whole.
        if (std::size_t(length) < buffer.size())
        {
            std::string path(buffer.data(), std::size_t(length));
            return path.find('/') == std::string::npos ? std::string() : FolderOfPath(path);
        }
    }
    return {};
}

std::int64_t FileSize(const std::string &path)
{
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return -1;
    return std::int64_t(info.st_size);
}

std::string FormatSize(std::int64_t size)
{
    char text[64];
    // Negative sizes end here too: -1 gives "-1 bytes".
    if (size < 1024)
    {
        std::snprintf(text, sizeof text, "%" PRId64 " bytes", size);
        return text;
    }
    static constexpr std::array kUnits = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(size) / 1024;
    std::size_t unit = 0;
    while (true)
    {
        // Round first, so that 1023.96 KB shows as 1.0 MB rather than 1024 KB.
        bool decimal = value < 9.95;
        // The limit is 9.95 because anything from there rounds to 10: 10189 bytes are about 9.9502
        // KB and show as "10 KB", not "10.0 KB".
        double shown = decimal ? double(std::int64_t(value * 10 + 0.5)) / 10 : double(std::int64_t(value + 0.5));
        if (shown >= 1024 && unit + 1 < kUnits.size())
        {
            value /= 1024;
            unit++;
            continue;
        }
        std::snprintf(text, sizeof text, decimal ? "%.1f %s" : "%.0f %s", shown, kUnits[unit]);
        return text;
    }
}

std::string FileUrl(const std::string &path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return "file://" + PercentEncode(error ? path : absolute.native(), "!$&'()*+,/:=@");
}
