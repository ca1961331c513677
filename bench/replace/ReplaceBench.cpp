// Replacing a common word in every *.h of a copy of a real source tree, against
// GNU sed -i 's/\bWORD\b/NEW/g' over the same files (sed also writes a new file
// and renames it, but never flushes it: our files are durable, sed's are not),
// and, with a word that occurs nowhere, against only reading the files. Prints
// the medians over several rounds, their spread and the ratios.
//
//   bench_replace [source tree] [work folder...]
// Defaults: /usr/include, and the work folders of WorkFolders.h.
#include "Contenders.h"
#include "CopyTree.h"
#include "WorkFolders.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int Rounds = 5;
const char *const Word = "int";
const char *const NewWord = "INT";
const char *const Absent = "qzxwvjkword";

using Files = std::vector<std::string>;

double Seconds(const std::function<void()> &work)
{
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ReadOnly(const std::string &tree)
{
    Files files = ListedHeaders(tree);
    std::string buffer;
    for (const std::string &file : files) {
        int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        buffer.resize(std::size_t(lseek(fd, 0, SEEK_END)) + 1);
        ssize_t got = pread(fd, buffer.data(), buffer.size(), 0);
        (void)got;
        close(fd);
    }
}

std::string Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Figure
{
    double median, low, high;
};

Figure Measure(const std::string &source, const std::string &tree, bool fresh, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        if (fresh || round == 0)
            CopyTree(source, tree);
        sync();
        times.push_back(Seconds(work));
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

void Print(const char *what, const Figure &f)
{
    std::printf("  %-34s %8.3f s  (%.3f .. %.3f)\n", what, f.median, f.low, f.high);
}

void Compare(const std::string &source, const std::string &work)
{
    std::string ours = work + "/tarvel-bench-ours", sed = work + "/tarvel-bench-sed";
    CopyTree(source, ours);
    Files files = ListedHeaders(ours);
    std::printf("%s: %zu files *.h, medians of %d rounds (min .. max)\n", work.c_str(), files.size(), Rounds);

    // Both end with the last round's result, to be compared below.
    Figure replaceOurs = Measure(source, ours, true, [&] { Ours(ours, Word, NewWord); });
    Figure replaceSed = Measure(source, sed, true, [&] { Sed(sed, Word, NewWord); });
    Print("replace, ours", replaceOurs);
    Print("replace, sed", replaceSed);
    std::printf("  ratio ours / sed: %.2f (target at most 1.0)\n", replaceOurs.median / replaceSed.median);

    int differing = 0;
    for (const std::string &file : files) {
        if (Contents(file) != Contents(sed + file.substr(ours.size())))
            ++differing;
    }
    std::printf("  files whose result differs from sed's: %d\n", differing);

    Figure scanOurs = Measure(source, ours, false, [&] { Ours(ours, Absent, NewWord); });
    Figure scanRead = Measure(source, ours, false, [&] { ReadOnly(ours); });
    Figure scanSed = Measure(source, sed, false, [&] { Sed(sed, Absent, NewWord); });
    Print("no occurrence, ours", scanOurs);
    Print("no occurrence, reading only", scanRead);
    Print("no occurrence, sed (rewrites all)", scanSed);
    std::printf("  ratio ours / reading: %.2f, ours / sed: %.2f\n\n", scanOurs.median / scanRead.median,
                scanOurs.median / scanSed.median);
    fs::remove_all(ours);
    fs::remove_all(sed);
}

}  // namespace

int main(int argc, char **argv)
{
    std::string source = argc > 1 ? argv[1] : "/usr/include";
    std::vector<std::string> works;
    for (int i = 2; i < argc; ++i)
        works.push_back(argv[i]);
    std::unique_ptr<LoopExt4> loop;
    if (works.empty())
        works = DefaultWorkFolders(loop);
    setenv("LC_ALL", "C", 1);  // sed at its fastest
    for (const std::string &work : works)
        Compare(source, work);
    return 0;
}
