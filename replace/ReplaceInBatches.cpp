#include "replace/ReplaceInBatches.h"

#include "replace/FileReplacer.h"
#include "replace/ReplaceFiles.h"

#include <optional>
#include <utility>

namespace
{

// A failure may end the run: it waits for nothing after it.
bool IsFailure(const std::optional<FileResult> &result)
{
    if (!result)
        return false;
    switch (result->Outcome)
    {
    case FileOutcome::CANNOT_OPEN:
    case FileOutcome::CANNOT_READ:
    case FileOutcome::BACKUP_FAILED:
    case FileOutcome::WRITE_FAILED: return true;
    default: return false;
    }
}

// The files taken since the last commit: their index, and their result when
// they were not staged.
using Pending = std::vector<std::pair<std::size_t, std::optional<FileResult>>>;

// Commits the staged files and tells every pending result. The index of the
// file to take next (next, or the first file the commit left untouched), or
// nothing when the run ends.
std::optional<std::size_t> TellBatch(FileReplacer &replacer, const std::vector<ListedFile> &files,
                                     Pending &pending, std::size_t next, const BatchHooks &hooks)
{
    const std::vector<FileResult> committed = replacer.Commit();
    std::size_t c = 0;
    std::optional<std::size_t> resume = next;
    for (auto &[index, result] : pending)
    {
        if (!result && c == committed.size())
        {
            resume = index;
            break;
        }
        if (!result)
            result = committed[c++];
        if (!hooks.Done(files[index], *result))
        {
            resume.reset();
            break;
        }
    }
    pending.clear();
    return resume;
}

}  // namespace

void ReplaceInBatches(FileReplacer &replacer, int root, const std::vector<ListedFile> &files,
                      const BatchHooks &hooks)
{
    FolderCursor folders(root);
    Pending pending;
    for (std::size_t i = 0; i < files.size();)
    {
        const bool ending = hooks.Ending();
        if (!ending)
        {
            hooks.Starting(i);
            const ListedFile &file = files[i];
            // A folder that cannot be reached without a link was moved since it was listed.
            const int folder = folders.Open(file.Folder);
            FileResult moved;
            moved.Outcome = FileOutcome::CHANGED;
            pending.emplace_back(i++, folder < 0 ? moved : replacer.Stage(folder, file.Name, &file.Id, file.Path));
        }
        if (ending || IsFailure(pending.back().second) || replacer.BatchFull() || i == files.size())
        {
            const std::optional<std::size_t> next = TellBatch(replacer, files, pending, i, hooks);
            if (ending || !next)
                return;
            i = *next;
        }
    }
}
