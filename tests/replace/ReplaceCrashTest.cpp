// A run killed at a random moment, and the disk then cut off as in a power
// cut, leaves every file wholly old or wholly new, and every backup absent or
// whole: the new files are flushed in batches, and a rename must never reach
// the disk before the content it puts in place.
#include "replace/FileReplacer.h"
#include "replace/ReplaceFiles.h"
#include "replace/ReplaceInBatches.h"

#include "replace/LoopExt4.h"
#include "zul/core/UserFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

const ReplaceOptions Options{"count", "total_count", true, true};
constexpr int Folders = 4, FilesPerFolder = 50, Kills = 16;

struct Fixture
{
    std::string path, old, changed;
};

std::string Contents(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What is at path when it is neither old nor new, and the temporaries and
// backup beside it: a lost rename, lost content and a file that cannot be
// read all read back as nothing.
std::string Describe(const Fixture &file)
{
    struct stat info;
    if (::lstat(file.path.c_str(), &info) != 0)
        return "missing";
    std::string text = std::to_string(info.st_size) + " bytes (old " + std::to_string(file.old.size()) + ", new " +
                       std::to_string(file.changed.size()) + "), inode " + std::to_string(info.st_ino) + ", " +
                       std::to_string(info.st_nlink) + " links";
    std::string content(std::size_t(info.st_size), '\0');
    std::size_t got = 0;
    UniqueFd fd(::open(file.path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd || !ReadAll(fd.Get(), content.data(), content.size(), 0, got))
        text += ", cannot be read: " + std::string(std::strerror(errno));
    else
        text += ", " + std::to_string(std::count(content.begin(), content.begin() + long(got), '\0')) + " zero bytes";
    const fs::path path(file.path);
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(path.parent_path(), error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".tarvel-") || name == path.filename().string() + ".bak")
            text += "; beside it " + name + " of " + std::to_string(entry.file_size(error)) + " bytes";
    }
    return text;
}

// Files of a few hundred bytes to a few hundred kilobytes, spread over folders.
std::vector<Fixture> MakeFiles(const std::string &root)
{
    std::vector<Fixture> files;
    for (int f = 0; f < Folders; ++f) {
        fs::create_directories(root + "/d" + std::to_string(f));
        for (int i = 0; i < FilesPerFolder; ++i) {
            Fixture file{root + "/d" + std::to_string(f) + "/f" + std::to_string(i) + ".h", "", ""};
            const int lines = 10 << (i % 8);
            for (int line = 0; line < lines; ++line)
                file.old += "int count" + std::to_string(line) + " = count; // file " + std::to_string(i) + "\n";
            ReplaceAll(file.old, Options, file.changed);
            files.push_back(std::move(file));
        }
    }
    return files;
}

// Puts the old files back, all flushed by one syncfs (one journal commit
// rather than one per file), so that a power cut cannot touch them.
void WriteOld(const std::vector<Fixture> &files, const std::string &root)
{
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().filename().string().starts_with(".tarvel-") || entry.path().extension() == ".bak")
            fs::remove(entry.path());
    }
    for (const Fixture &file : files) {
        UniqueFd fd(::open(file.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        ASSERT_TRUE(fd && WriteAll(fd.Get(), file.old, 0)) << file.path;
    }
    UniqueFd top(OpenFolder(root));
    ASSERT_EQ(::syncfs(top.Get()), 0);
}

void RunReplacement(const std::string &root, bool backups)
{
    FileListing listing = ListFilesToReplace(root, {"*.h"}, nullptr);
    UniqueFd folder(OpenFolder(root));
    FileReplacer replacer(Options, backups, ".bak");
    BatchHooks hooks;
    hooks.Ending = [] { return false; };
    hooks.Starting = [](std::size_t) {};
    hooks.Done = [](const ListedFile &, const FileResult &) { return true; };
    ReplaceInBatches(replacer, folder.Get(), listing.Files, hooks);
}

TEST(ReplaceCrash, EveryFileIsOldOrNewAfterAKillAndAPowerCut)
{
    LoopExt4 disk;
    SKIP_UNLESS_EXT4(disk);
    const std::string root = disk / "tree";
    std::vector<Fixture> files = MakeFiles(root);

    // A whole run, to know how long one takes.
    ASSERT_NO_FATAL_FAILURE(WriteOld(files, root));
    auto start = std::chrono::steady_clock::now();
    RunReplacement(root, true);
    const auto whole = std::chrono::steady_clock::now() - start;
    for (const Fixture &file : files)
        ASSERT_EQ(Contents(file.path), file.changed) << file.path;

    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> moment(0, std::chrono::duration_cast<std::chrono::microseconds>(whole).count());
    int olds = 0, news = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", kill " + std::to_string(kill));
        const bool backups = kill % 2 == 1;
        ASSERT_NO_FATAL_FAILURE(WriteOld(files, root));
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RunReplacement(root, backups);
            ::_exit(0);
        }
        const long wait = moment(random);
        const timespec pause{wait / 1000000, wait % 1000000 * 1000};
        ::nanosleep(&pause, nullptr);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        SCOPED_TRACE("killed after " + std::to_string(wait) + " us" + (WIFEXITED(status) ? ", when done" : "") +
                     (backups ? ", with backups" : ""));
        ASSERT_TRUE(disk.PowerCut()) << "the file system could not be cut off and mounted again";
        for (const Fixture &file : files) {
            const std::string now = Contents(file.path);
            ASSERT_TRUE(now == file.old || now == file.changed)
                << file.path << " is neither old nor new: " << Describe(file);
            olds += now == file.old;
            news += now == file.changed;
            if (fs::exists(file.path + ".bak")) {
                EXPECT_TRUE(backups);
                EXPECT_EQ(Contents(file.path + ".bak"), file.old) << file.path;
            }
        }
    }
    std::printf("after %d kills and power cuts: %d files old, %d new (seed %u)\n", Kills, olds, news, seed);
}

}  // namespace
