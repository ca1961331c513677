/*
 * Builds a throwaway tree of empty files for searches to walk, and times external programs. The
 * constructor makes a unique temporary folder and fills it, and the destructor removes it; an
 * empty path_ marks a tree that was not created. TimeProgram measures with NowMs from just before
 * the spawn until the child has been waited for.
 */
#include "BenchTree.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

extern char **environ;

BenchTree::BenchTree(int folders, int files)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvel-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return;
    path_ = pattern;
    // folders must not be 0. With 1000 folders and 100,000 files each gets 100, so folder250 lies
    // in group2 and holds file-25000 to file-25099.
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
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty())
        std::filesystem::remove_all(path_, error);
}

double NowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double TimeProgram(std::vector<std::string> args)
{
    std::vector<char *> argv;
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    double start = NowMs();
    pid_t pid = 0;
    int status = 0;
    bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    if (started)
        ::waitpid(pid, &status, 0);
    double elapsed = NowMs() - start;
    posix_spawn_file_actions_destroy(&actions);
    // A status of 0 means a normal exit with code 0; another exit code or death by a signal gives
    // -1.
    return started && status == 0 ? elapsed : -1;
}
