#include "BenchTree.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

BenchTree::BenchTree(int folders, int files)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return;
    path_ = pattern;
    int perFolder = files / folders;
    for (int f = 0; f < folders; ++f)
    {
        std::string folder = path_ + "/group" + std::to_string(f / 100) + "/folder" + std::to_string(f);
        std::filesystem::create_directories(folder);
        for (int i = 0; i < perFolder; ++i)
            ::close(::open((folder + "/file-" + std::to_string(f * perFolder + i) + ".txt").c_str(),
                           O_CREAT | O_WRONLY, 0644));
    }
}

BenchTree::~BenchTree()
{
    std::error_code error;
    if (!path_.empty())
        std::filesystem::remove_all(path_, error);
}

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
