// The two replacements the benchmarks compare, over every *.h of a tree: our
// engine as the page runs it (in durable batches), and GNU sed -i
// 's/\bWORD\b/NEW/g' in batches as xargs would hand the files over. sed writes
// a new file and renames it too, but never flushes it.
#pragma once

#include "replace/FileReplacer.h"
#include "replace/ReplaceFiles.h"
#include "replace/ReplaceInBatches.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>
#include <vector>

extern char **environ;

inline std::vector<std::string> ListedHeaders(const std::string &tree)
{
    std::vector<std::string> files;
    for (const ListedFile &file : ListFilesToReplace(tree, {"*.h"}, nullptr).Files)
        files.push_back(file.Path);
    return files;
}

inline void Ours(const std::string &tree, const char *find, const char *replace)
{
    UniqueFd root(OpenFolder(tree));
    FileReplacer replacer({find, replace, true, true}, false, "");
    BatchHooks hooks;
    hooks.Ending = [] { return false; };
    hooks.Starting = [](std::size_t) {};
    hooks.Done = [](const ListedFile &, const FileResult &) { return true; };
    ReplaceInBatches(replacer, root.Get(), ListFilesToReplace(tree, {"*.h"}, nullptr).Files, hooks);
}

inline bool Sed(const std::string &tree, const char *find, const char *replace)
{
    std::vector<std::string> files = ListedHeaders(tree);
    std::string script = std::string("s/\\b") + find + "\\b/" + replace + "/g";
    for (std::size_t at = 0; at < files.size(); at += 1000) {
        std::vector<char *> argv{const_cast<char *>("sed"), const_cast<char *>("-i"), script.data()};
        for (std::size_t i = at; i < std::min(files.size(), at + 1000); ++i)
            argv.push_back(files[i].data());
        argv.push_back(nullptr);
        pid_t child;
        int status = 0;
        if (posix_spawnp(&child, "sed", nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return false;
    }
    return true;
}
