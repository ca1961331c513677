// The share search over a share of 20,000 files on a local Samba server
// against smbclient -c 'recurse; ls' over the same share, in the same run.
// Both list every folder over one connection; ours also matches every name.
// Prints the median times and the ratio ours / smbclient's (target: at most 1.5).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "BenchTree.h"
#include "search/GSearchThread.h"
#include "search/SambaServer.h"

extern char **environ;

namespace
{

constexpr int Runs = 5;
constexpr int Folders = 200;
constexpr int FilesPerFolder = 100;

// shareOnly: the walk of the share alone, without reading the network's
// browse list and the server's list of shares first.
double TimeOurs(const SambaServer &server, bool shareOnly)
{
    SearchOptions options;
    options.Servers = {server.Address()};
    options.LocalRoots = {server.Address() + "/pub"};
    double start = NowMs();
    // No list and no window: the walk and the matching, without drawing rows.
    GSearchThread worker("*.txt", nullptr, nullptr, shareOnly ? SEARCH_LOCAL : SEARCH_SHARES, std::move(options));
    while (!worker.IsExited())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return NowMs() - start;
}

double TimeSmbclient(const SambaServer &server)
{
    std::string port = std::to_string(server.Port());
    std::vector<std::string> args = {"smbclient", "//127.0.0.1/pub", "-p", port, "-N", "-c", "recurse; ls"};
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
    if (posix_spawnp(&pid, "smbclient", &actions, nullptr, argv.data(), environ) != 0)
        return -1;
    ::waitpid(pid, &status, 0);
    double elapsed = NowMs() - start;
    posix_spawn_file_actions_destroy(&actions);
    return status == 0 ? elapsed : -1;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main()
{
    SambaServer server;
    for (int folder = 0; folder < Folders; ++folder)
    {
        std::string prefix = std::string("d").append(std::to_string(folder)).append("/file ");
        for (int file = 0; file < FilesPerFolder; ++file)
            server.Write(std::string(prefix).append(std::to_string(file)).append(".txt"));
    }
    if (!server.Start())
    {
        std::fprintf(stderr, "no Samba server: %s\n", server.Error().c_str());
        return 1;
    }
    // The first listing starts the server's helpers and fills its caches.
    if (TimeSmbclient(server) < 0)
    {
        std::fprintf(stderr, "smbclient failed (package smbclient)\n");
        return 1;
    }
    TimeOurs(server, false);
    std::vector<double> ours, walk, reference, ratios, walkRatios;
    for (int i = 0; i < Runs; ++i)
    {
        ours.push_back(TimeOurs(server, false));
        walk.push_back(TimeOurs(server, true));
        reference.push_back(TimeSmbclient(server));
        ratios.push_back(ours.back() / reference.back());
        walkRatios.push_back(walk.back() / reference.back());
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("share of %d files: search %8.1f ms  share walk alone %8.1f ms  smbclient %8.1f ms\n",
                Folders * FilesPerFolder, Median(ours), Median(walk), Median(reference));
    std::printf("ratio search / smbclient %.2f (runs %.2f..%.2f, target 1.5); walk alone / smbclient %.2f\n",
                Median(ratios), ratios.front(), ratios.back(), Median(walkRatios));
    return Median(ratios) <= 1.5 ? 0 : 2;
}
