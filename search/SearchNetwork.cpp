// The walk over the network: the root lists workgroups (and the servers named
// in the settings), a workgroup lists servers, a server lists shares; every
// disk share is searched like a local folder.
#include "search/GSearchThread.h"

#include "search/SmbOpener.h"
#include "zul/core/DoEvery.h"

namespace
{

// How often the walk looks whether its opener is done.
constexpr int OpenerPollMs = 10;

struct Resource
{
    SmbEntry::Kind type;
    std::string url;
};

// The address of an entry of the container at url.
std::string ChildUrl(const std::string &container, const SmbEntry &entry)
{
    if (entry.Type == SmbEntry::WORKGROUP || entry.Type == SmbEntry::SERVER)
        return std::string(SmbScheme) + SmbEncode(entry.Name);
    return JoinPath(container, entry.Name);
}

// Hidden shares ("C$", "ADMIN$") are the server's own.
bool IsSearchedShare(const SmbEntry &entry)
{
    return entry.Type == SmbEntry::DISK_SHARE && !entry.Name.empty() && entry.Name.back() != '$';
}

}  // namespace

void GSearchThread::SearchNetwork(const std::string &container)
{
    bool root = container.empty();
    std::string url = root ? std::string(SmbScheme) : container;
    if (!containers_.insert(url).second)
        return;
    auto *opener = new SmbOpener(url, options_.OpenerLimitMs, options_.ListContainer);
    std::vector<Resource> resources;
    if (!opener->Run(true))
    {
        delete opener;
    }
    else
    {
        DoEvery limit(options_.OpenerLimitMs);
        while (!opener->IsExited() && !limit.DoNow() && !WaitForStop(OpenerPollMs))
        {
        }
        if (!opener->IsExited())
        {
            // It cannot be interrupted: it ends and frees itself later.
            opener->Abandon();
            opener = nullptr;
        }
        if (opener && opener->Opened)
        {
            for (const SmbEntry &entry : opener->Entries)
            {
                if (IsSearchedShare(entry) || entry.Type == SmbEntry::WORKGROUP || entry.Type == SmbEntry::SERVER)
                    resources.push_back({entry.Type, ChildUrl(url, entry)});
            }
        }
        delete opener;
    }
    // Networks without a browse service: the servers the user named.
    if (root)
    {
        for (const std::string &server : options_.Servers)
            resources.push_back({SmbEntry::SERVER, server});
    }

    for (const Resource &resource : resources)
    {
        if (StopRequested())
            return;
        if (resource.type == SmbEntry::DISK_SHARE)
        {
            SetStatus(DisplayPath(resource.url));
            SearchFolder(pattern_, resource.url);
            // A skip ends one share's walk and is used up.
            // Only this thread takes skips away, so the count stays at 0 or above.
            if (SkipCount.load() > 0)
                SkipCount.fetch_sub(1);
        }
        else if (resource.type == SmbEntry::WORKGROUP || resource.type == SmbEntry::SERVER)
        {
            SetStatus(DisplayPath(resource.url));
            SearchNetwork(resource.url);
        }
    }
}
