#include "search/FolderWalk.h"

#include <map>
#include <optional>
#include <unordered_set>
#include <vector>

#include "zul/core/VDirectory.h"

namespace
{

// What the walk still has to do with one folder's entries: only hits and
// folders to enter are kept.
struct Entry
{
    std::string name;
    std::int64_t size = 0;
    bool match = false;
    bool folder = false;
    bool enter = false;
};

struct Level
{
    std::string folder;
    std::vector<Entry> entries;
    std::size_t next = 0;
};

// The folders a walk has entered, each volume's name kept once rather than
// in every folder's key.
class EnteredFolders
{
public:
    // False when the folder was entered before.
    bool Enter(const VDirectory::FolderKey &key) { return ids_[key.Volume].insert(key.Id).second; }

private:
    std::map<std::string, std::unordered_set<std::uint64_t>> ids_;
};

bool Ask(const std::function<bool()> &hook)
{
    return hook && hook();
}

// Reads a folder's listing into level and releases it. A folder that cannot
// be listed, or that was entered before, gives an empty level. With a skip
// pending only the first entry is looked at, as a walk that stops after each
// entry would.
void ReadLevel(const NamePattern &pattern, const WalkHooks &hooks, EnteredFolders &entered, Level &level)
{
    std::unique_ptr<VDirectory> dir = hooks.NewListing ? hooks.NewListing(level.folder) : nullptr;
    std::string every = level.folder.ends_with('/') ? level.folder + "*" : level.folder + "/*";
    if (!dir || !dir->FirstEntry(every))
        return;
    std::optional<VDirectory::FolderKey> id = dir->FolderId();
    if (id && !entered.Enter(*id))
        return;
    do
    {
        const std::string &name = dir->EntryName();
        if (name.empty() || name == "." || name == "..")
            continue;
        Entry entry;
        entry.match = pattern.Matches(name);
        entry.folder = dir->IsFolder();
        entry.enter = entry.folder && !dir->IsMountPoint();
        if (!entry.match && !entry.enter)
            continue;
        if (entry.match && !entry.folder)
            entry.size = dir->EntrySize();
        entry.name = name;
        level.entries.push_back(std::move(entry));
    } while (!Ask(hooks.Skipping) && !Ask(hooks.Stopping) && dir->NextEntry());
}

}  // namespace

void WalkFolder(const NamePattern &pattern, const std::string &root, const WalkHooks &hooks)
{
    if (pattern.Empty() || root.empty())
        return;
    EnteredFolders entered;
    std::vector<Level> stack(1);
    stack.back().folder = root;
    ReadLevel(pattern, hooks, entered, stack.back());
    while (!stack.empty())
    {
        if (Ask(hooks.Stopping))
            return;
        Level &level = stack.back();
        // The level ends when its entries are done, or after an entry while a skip is pending.
        if (level.next >= level.entries.size() || (level.next > 0 && Ask(hooks.Skipping)))
        {
            stack.pop_back();
            continue;
        }
        Entry &entry = level.entries[level.next++];
        std::string path = JoinPath(level.folder, entry.name);
        if (entry.match && hooks.Found)
            hooks.Found(path, entry.folder, entry.size);
        // The stack's size is the depth of a folder entered now.
        if (!entry.enter || stack.size() > hooks.MaxDepth)
            continue;
        // level is invalidated by the push.
        stack.emplace_back();
        stack.back().folder = std::move(path);
        ReadLevel(pattern, hooks, entered, stack.back());
    }
}
