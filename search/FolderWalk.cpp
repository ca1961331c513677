#include "search/FolderWalk.h"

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

bool Ask(const std::function<bool()> &hook)
{
    return hook && hook();
}

// Reads a folder's listing into level and releases it. A folder that cannot
// be listed gives an empty level. With a skip pending only the first entry
// is looked at, as a walk that stops after each entry would.
void ReadLevel(const NamePattern &pattern, const WalkHooks &hooks, Level &level)
{
    std::unique_ptr<VDirectory> dir = hooks.NewListing ? hooks.NewListing(level.folder) : nullptr;
    std::string every = level.folder.ends_with('/') ? level.folder + "*" : level.folder + "/*";
    if (!dir || !dir->FirstEntry(every))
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
    std::vector<Level> stack(1);
    stack.back().folder = root;
    ReadLevel(pattern, hooks, stack.back());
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
        if (!entry.enter)
            continue;
        // level is invalidated by the push.
        stack.emplace_back();
        stack.back().folder = std::move(path);
        ReadLevel(pattern, hooks, stack.back());
    }
}
