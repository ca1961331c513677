// The share search over a share of 20,000 files on a local Samba server
// against smbclient -c 'recurse; ls' over the same share, in the same run.
// Both list every folder over one connection; ours also matches every name.
// Prints the median times and the ratio ours / smbclient's (target: at most 1.5).
//
// The search reads the network's browse list, which libsmbclient asks for by
// broadcast: run it in a network of its own, tests/lan/lan-namespace.sh
// PROGRAM (as root). There it also times a search with discovery, which
// multicasts, and shows how much discovery adds (at most its limit).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "BenchTree.h"
#include "search/GSearchThread.h"
#include "search/SambaServer.h"

namespace
{

constexpr int Runs = 9;
constexpr int Folders = 200;
constexpr int FilesPerFolder = 100;

enum class Search
{
    WHOLE,        // the browse list, the server's list of shares and the share's walk
    SHARE_ONLY,   // the walk of the share alone
    DISCOVERING,  // the whole search with discovery, as the window starts it
};

double TimeOurs(const SambaServer &server, Search search)
{
    SearchOptions options;
    options.Servers = {server.Address()};
    options.LocalRoots = {server.Address() + "/pub"};
    options.Discover = search == Search::DISCOVERING;
    double start = NowMs();
    // No list and no window: the walk and the matching, without drawing rows.
    GSearchThread worker("*.txt", nullptr, nullptr, search == Search::SHARE_ONLY ? SEARCH_LOCAL : SEARCH_SHARES,
                         std::move(options));
    while (!worker.IsExited())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return NowMs() - start;
}

double TimeSmbclient(const SambaServer &server)
{
    return TimeProgram({"smbclient", "//127.0.0.1/pub", "-p", std::to_string(server.Port()), "-N", "-c", "recurse; ls"});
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
    TimeOurs(server, Search::WHOLE);
    // Multicast only in a network of its own.
    bool discover = std::getenv("TARVEL_LAN") != nullptr;
    std::vector<double> ours, walk, discovering, reference, ratios, walkRatios;
    for (int i = 0; i < Runs; ++i)
    {
        ours.push_back(TimeOurs(server, Search::WHOLE));
        walk.push_back(TimeOurs(server, Search::SHARE_ONLY));
        if (discover)
            discovering.push_back(TimeOurs(server, Search::DISCOVERING) - ours.back());
        reference.push_back(TimeSmbclient(server));
        ratios.push_back(ours.back() / reference.back());
        walkRatios.push_back(walk.back() / reference.back());
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("share of %d files: search %8.1f ms  share walk alone %8.1f ms  smbclient %8.1f ms\n",
                Folders * FilesPerFolder, Median(ours), Median(walk), Median(reference));
    std::printf("ratio search / smbclient %.2f (runs %.2f..%.2f, target 1.5); walk alone / smbclient %.2f\n",
                Median(ratios), ratios.front(), ratios.back(), Median(walkRatios));
    if (discover)
        std::printf("discovery adds %.1f ms to the search (limit %d ms)\n", Median(discovering),
                    WsdTarget().LimitMs);
    return Median(ratios) <= 1.5 ? 0 : 2;
}
