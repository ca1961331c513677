// A copy of a source tree's regular files for the replacement benchmarks, so
// that every round starts from the same plain files.
#pragma once

#include <filesystem>
#include <string>

inline void CopyTree(const std::string &from, const std::string &to)
{
    namespace fs = std::filesystem;
    fs::remove_all(to);
    fs::create_directories(to);
    for (const auto &entry : fs::recursive_directory_iterator(from, fs::directory_options::skip_permission_denied)) {
        if (entry.is_symlink())
            continue;
        fs::path target = fs::path(to) / fs::relative(entry.path(), from);
        if (entry.is_directory())
            fs::create_directories(target);
        else if (entry.is_regular_file())
            fs::copy_file(entry.path(), target);
    }
}
