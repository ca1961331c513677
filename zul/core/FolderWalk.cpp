#include "zul/core/FolderWalk.h"

#include <set>
#include <vector>

#include "zul/core/FileDevice.h"
#include "zul/core/VDirectory.h"

namespace
{

// What the walk still has to do with one folder's entries: only hits and
// folders to enter are kept.
struct Entry
{
    std::string name;
    std::int64_t size = 0;
    std::optional<FileId> id;
    bool match = false;
    bool folder = false;
    bool file = false;
    bool link = false;
    bool enter = false;
};

struct Level
{
    std::string folder;
    UniqueFd fd;
    std::vector<Entry> entries;
    std::size_t next = 0;
};

bool Ask(const std::function<bool()> &hook)
{
    return hook && hook();
}

class Walk
{
public:
    explicit Walk(const WalkHooks &hooks) : hooks_(hooks) {}

    bool Run(const std::string &root)
    {
        stack_.emplace_back();
        stack_.back().folder = root;
        if (!ReadLevel(stack_.back(), -1, root))
            return false;
        while (!stack_.empty() && !Ask(hooks_.Stopping))
            Step();
        return true;
    }

private:
    void Step()
    {
        Level &level = stack_.back();
        // The level ends when its entries are done, or after an entry while a skip is pending.
        if (level.next >= level.entries.size() || (level.next > 0 && Ask(hooks_.Skipping)))
        {
            stack_.pop_back();
            return;
        }
        const Entry &entry = level.entries[level.next++];
        std::string path = Join(level.folder, entry.name);
        if (entry.match && hooks_.Found)
            hooks_.Found({path, level.folder, entry.name, level.fd.Get(), entry.folder, entry.file, entry.link,
                          entry.size, entry.id});
        if (!entry.enter || int(stack_.size()) > hooks_.MaxDepth)
            return;
        const int parent = level.fd.Get();
        const std::string name = entry.name;
        // level is invalidated by the push.
        stack_.emplace_back();
        stack_.back().folder = std::move(path);
        ReadLevel(stack_.back(), parent, name);
    }

    std::string Join(const std::string &folder, const std::string &name) const
    {
        if (hooks_.Join)
            return hooks_.Join(folder, name);
        return PathInFolder(folder, name);
    }

    std::unique_ptr<VDirectory> NewListing(const std::string &folder) const
    {
        return hooks_.NewListing ? hooks_.NewListing(folder) : FileDevice::Instance()->GetDir();
    }

    // Reads a folder's listing into level and releases it; the root by its
    // path, every other folder relative to its parent. A folder that cannot
    // be listed, or was entered before, gives an empty level. With a skip
    // pending only the first entry is looked at, as a walk that stops after
    // each entry would.
    bool ReadLevel(Level &level, int parent, const std::string &name)
    {
        std::unique_ptr<VDirectory> dir = NewListing(level.folder);
        std::string every = level.folder.ends_with('/') ? level.folder + "*" : level.folder + "/*";
        bool listed = dir && (parent < 0 ? dir->FirstEntry(every) : dir->FirstEntryAt(parent, name, level.folder));
        if (!listed)
            return false;
        level.fd.Reset(dir->TakeFolder());
        if (!level.fd && !FirstVisit(*dir))
            return true;
        do
            Take(*dir, level);
        while (!Ask(hooks_.Skipping) && !Ask(hooks_.Stopping) && dir->NextEntry());
        return true;
    }

    // Only sources without descriptors (shares) can loop: their servers
    // follow links for us. A local walk follows none and enters no mount.
    bool FirstVisit(VDirectory &dir)
    {
        std::optional<VDirectory::FolderKey> id = dir.FolderId();
        return !id || entered_.insert(std::move(*id)).second;
    }

    void Take(VDirectory &dir, Level &level) const
    {
        const std::string &name = dir.EntryName();
        if (name.empty() || name == "." || name == "..")
            return;
        Entry entry;
        entry.match = hooks_.Matches && hooks_.Matches(name);
        entry.folder = dir.IsFolder();
        entry.enter = entry.folder && !dir.IsMountPoint();
        if (!entry.match && !entry.enter)
            return;
        if (entry.match && !entry.folder)
        {
            entry.file = dir.IsFile();
            entry.link = dir.IsLink();
            entry.size = dir.EntrySize();
            if (hooks_.WithIds)
                entry.id = dir.EntryId();
        }
        entry.name = name;
        level.entries.push_back(std::move(entry));
    }

    const WalkHooks &hooks_;
    std::vector<Level> stack_;
    std::set<VDirectory::FolderKey> entered_;
};

}  // namespace

bool WalkFolder(const std::string &root, const WalkHooks &hooks)
{
    if (root.empty())
        return false;
    return Walk(hooks).Run(root);
}
