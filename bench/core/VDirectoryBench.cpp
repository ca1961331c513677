// Listing a tree of 100,000 files with VDirectory against a plain readdir
// walk of the same tree, in the same run. The ratio printed at the end is
// VDirectory's time over readdir's; close to 1 means the listing adds no
// per-entry system calls.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/core/RatioReporter.h"
#include "zul/core/VDirectory.h"

namespace
{

// 100 * 1000 gives the 100,000 files that Walk expects to count.
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 1000;  // in sub-folders of 10 x 10 folders

// The generated tree: 10 top folders of 10 folders of 1000 empty files.
class Tree
{
public:
    Tree()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvel-bench-XXXXXX").string();
        // On failure root_ stays empty: main then stops, and the destructor removes nothing.
        if (!::mkdtemp(pattern.data()))
            return;
        root_ = pattern;
        for (int folder = 0; folder < kFolders; folder++)
        {
            // Folder 37 becomes top3/folder37 below the root.
            std::string path = root_ + "/top" + std::to_string(folder / 10) + "/folder" + std::to_string(folder);
            std::filesystem::create_directories(path);
            for (int file = 0; file < kFilesPerFolder; file++)
            {
                std::string name = path + "/file" + std::to_string(file) + ".dat";
                // A file that cannot be made is passed over here; Walk then finds the total short.
                int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    }
    ~Tree()
    {
        std::error_code ignored;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ignored);
    }
    const std::string &Root() const { return root_; }

private:
    std::string root_;
};

const Tree &TheTree()
{
    static Tree tree;
    return tree;
}

long ReaddirWalk(const std::string &folder)
{
    long files = 0;
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    while (const dirent *entry = ::readdir(dir))
    {
        const char *name = entry->d_name;
        // Skips . and .., which would send the recursion back into this folder or its parent.
        // Other names that begin with a dot still count.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        std::string path = folder + "/" + name;
        // The type comes with the entry, so the walk makes no stat call per file.
        if (entry->d_type == DT_DIR)
            files += ReaddirWalk(path);
        else
            files++;
    }
    ::closedir(dir);
    return files;
}

long VDirectoryWalk(const std::string &folder)
{
    long files = 0;
    // Each level has its own VDirectory, so a recursive call does not disturb the listing of its
    // caller.
    VDirectory listing;
    // Unlike ReaddirWalk, this loop has no test for . and .., so it relies on VDirectory to leave
    // them out. The pattern has to match names without a dot too, as top3 and folder37 have none.
    for (bool more = listing.FirstEntry(folder + "/*.*"); more; more = listing.NextEntry())
    {
        std::string path = listing.FullPath();
        if (listing.IsFolder())
            files += VDirectoryWalk(path);
        else
            files++;
    }
    return files;
}

void Walk(benchmark::State &state, long (*walk)(const std::string &))
{
    const std::string &root = TheTree().Root();
    for (auto _ : state)
    {
        long files = walk(root);
        // A ratio means nothing if one walk missed entries, so a wrong total fails the benchmark.
        if (files != long(kFolders) * kFilesPerFolder)
            state.SkipWithError("the walk did not see every file");
        benchmark::DoNotOptimize(files);
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}

constexpr int kRounds = 7;

}  // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // This first call builds the tree, which keeps that cost outside the timed loops.
    if (TheTree().Root().empty())
    {
        std::fprintf(stderr, "cannot make the folder tree\n");
        return 1;
    }
    ReaddirWalk(TheTree().Root());  // warm the cache for both
    RatioReporter reporter("VDirectory", "Readdir");
    // The measured walk comes first, then the reference, as in the constructor above.
    reporter.RunInRounds(
        kRounds, [](benchmark::State &state) { Walk(state, VDirectoryWalk); },
        [](benchmark::State &state) { Walk(state, ReaddirWalk); });
    benchmark::Shutdown();
    return 0;
}
