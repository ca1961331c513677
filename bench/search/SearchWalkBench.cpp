// The search's walk of a folder tree against find ROOT -xdev -iname PATTERN
// over the same tree, warm cache, in the same run. Prints the median times
// and the ratio ours / find's (target: at most 1.0; both are single-threaded).
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchTree.h"
#include "search/SearchNames.h"
#include "zul/core/FolderWalk.h"
#include "zul/core/FileDevice.h"
#include "zul/core/VDirectory.h"

namespace
{

constexpr int Runs = 7;

double TimeOurs(const std::string &root, const std::string &pattern, long &hits)
{
    WalkHooks hooks;
    NamePattern compiled(pattern);
    hooks.Matches = [&](const std::string &name) { return compiled.Matches(name); };
    hooks.Found = [&](const WalkEntry &) { hits++; };
    double start = NowMs();
    WalkFolder(root, hooks);
    return NowMs() - start;
}

double TimeFind(const std::string &root, const std::string &pattern)
{
    return TimeProgram({"find", root, "-xdev", "-iname", pattern});
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Compare(const char *label, const std::string &root, const std::string &pattern)
{
    long hits = 0;
    TimeOurs(root, pattern, hits);  // warms the cache
    TimeFind(root, pattern);
    std::vector<double> ours, find, ratios;
    for (int i = 0; i < Runs; ++i)
    {
        hits = 0;
        ours.push_back(TimeOurs(root, pattern, hits));
        find.push_back(TimeFind(root, pattern));
        ratios.push_back(ours.back() / find.back());
    }
    std::sort(ratios.begin(), ratios.end());
    std::printf("%-28s ours %8.1f ms  find %8.1f ms  ratio %.2f (runs %.2f..%.2f)  hits %ld\n", label,
                Median(ours), Median(find), Median(ratios), ratios.front(), ratios.back(), hits);
}

}  // namespace

int main(int argc, char **argv)
{
    std::string usr = argc > 1 ? argv[1] : "/usr";
    {
        BenchTree tree(20000, 200000);
        Compare("200,000 files, *7.TXT", tree.Path(), "*7.TXT");
        Compare("200,000 files, file-12345*", tree.Path(), "file-12345*");
    }
    Compare((usr + ", *.so*").c_str(), usr, "*.so*");
    Compare((usr + ", no hit").c_str(), usr, "no-such-name");
    return 0;
}
