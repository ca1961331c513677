// A run's files replaced batch by batch, each batch paying once for making
// its new files durable. Results come in the files' order, each once its file
// is in place; a failure is told only when every file before it is done and
// before any file after it is touched, so that the run can still end there.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

class FileReplacer;
struct FileResult;
struct ListedFile;

struct BatchHooks
{
    std::function<bool()> Ending;                   // asked before each file: true ends the run
    std::function<void(std::size_t index)> Starting;  // files[index] is next
    std::function<bool(const ListedFile &, const FileResult &)> Done;  // false ends the run
};

// Replaces in files, listed below the folder open as root.
void ReplaceInBatches(FileReplacer &replacer, int root, const std::vector<ListedFile> &files,
                      const BatchHooks &hooks);
