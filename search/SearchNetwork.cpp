// The walk over the network: from the root, the servers named in the
// settings, then the browse list's workgroups, then the servers that
// discovery found; a workgroup lists servers, a server lists shares; every
// disk share is searched like a local folder.
#include "search/GSearchThread.h"

#include <cerrno>
#include <future>

#include "search/DnsSdBrowser.h"
#include "search/NetErrorText.h"
#include "search/SmbOpener.h"

// Something the walk visits: a workgroup, a server or a share.
struct NetResource
{
    SmbEntry::Kind type;
    std::string url;
    std::vector<std::string> aliases = {};  // other names of a server
};

namespace
{

// How often one search asks for the login of one server or share: a user
// who keeps getting it wrong is not asked without end.
constexpr int MaxLoginQuestions = 5;

// The servers that DNS-SD and WS-Discovery find, both asked at once.
std::vector<NetResource> DiscoverServers(const WsdTarget &target, const std::function<bool()> &stopping)
{
    auto probed = std::async(std::launch::async, [&] { return WsdDiscover(target, stopping); });
    std::vector<NetResource> servers;
    for (const DnsSdServer &server : DnsSdDiscover(target.LimitMs, stopping))
    {
        std::string address = server.Address + ':' + std::to_string(server.Port);
        servers.push_back({SmbEntry::SERVER, ServerUrl(address), {server.HostName}});
    }
    for (const std::string &host : probed.get())
        servers.push_back({SmbEntry::SERVER, std::string(SmbScheme) + host});
    return servers;
}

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

// What the walk visits of a container's listing.
std::vector<NetResource> ResourcesOf(const std::string &container, const std::vector<SmbEntry> &entries)
{
    std::vector<NetResource> resources;
    for (const SmbEntry &entry : entries)
    {
        if (IsSearchedShare(entry) || entry.Type == SmbEntry::WORKGROUP || entry.Type == SmbEntry::SERVER)
            resources.push_back({entry.Type, ChildUrl(container, entry)});
    }
    return resources;
}

// The servers the user named, for networks without a browse service.
std::vector<NetResource> NamedServers(const std::vector<std::string> &named)
{
    std::vector<NetResource> servers;
    for (const std::string &name : named)
    {
        if (std::string server = ServerUrl(name); !server.empty())
            servers.push_back({SmbEntry::SERVER, server});
    }
    return servers;
}

}  // namespace

int GSearchThread::ReadContainer(const std::string &url, std::vector<SmbEntry> &entries)
{
    return StartReading(url)->Take(entries, [this](int ms) { return WaitForStop(ms); });
}

std::unique_ptr<PendingListing> GSearchThread::StartReading(const std::string &url)
{
    return std::make_unique<PendingListing>(url, options_.OpenerLimitMs, options_.ListContainer, options_.Logins);
}

void GSearchThread::SearchNetwork(const std::string &container, bool server)
{
    bool root = container.empty();
    std::string url = root ? std::string(SmbScheme) : container;
    if (!containers_.insert(url).second)
        return;
    // At the root, discovery and the reading of the browse list run beside
    // the walk of the servers the user named, so that neither is waited for
    // first: discovery adds at most its limit, a browse list that has to be
    // asked for by broadcast costs nothing while there are shares to walk.
    std::future<std::vector<NetResource>> discovered;
    if (root && options_.Discover)
        discovered = std::async(std::launch::async, [this] {
            return DiscoverServers(options_.Discovery, [this] { return StopRequested(); });
        });
    std::unique_ptr<PendingListing> listing = StartReading(url);
    if (root)
        SearchResources(NamedServers(options_.Servers));
    std::vector<SmbEntry> entries;
    int error = listing->Take(entries, [this](int ms) { return WaitForStop(ms); });
    while (server && IsLoginRefused(error) && AskLogin(url))
        error = ReadContainer(url, entries);
    // Networks without a browse service list nothing at the root, which is
    // no fault; a server that was found or named but cannot be listed is.
    if (error && server && !StopRequested())
        ReportNetError(url, error, false);
    SearchResources(ResourcesOf(url, entries));
    if (discovered.valid())
        SearchResources(discovered.get());
}

void GSearchThread::SearchResources(const std::vector<NetResource> &resources)
{
    for (const NetResource &resource : resources)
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
            // A server found before, by another way or under another name, is walked once.
            if (resource.type == SmbEntry::SERVER && !servers_.Add(resource.url, resource.aliases))
                continue;
            SetStatus(DisplayPath(resource.url));
            SearchNetwork(resource.url, resource.type == SmbEntry::SERVER);
        }
    }
}

bool GSearchThread::AskLogin(const std::string &url)
{
    if (!options_.Logins || !options_.Asker || StopRequested())
        return false;
    std::string server = SmbServerOf(url);
    std::string_view shareUrl = SmbShareOf(url);
    std::string share = shareUrl.empty() ? std::string() : SmbDecode(shareUrl.substr(shareUrl.rfind('/') + 1));
    if (++loginsAsked_[server + "/" + share] > MaxLoginQuestions)
        return false;
    LoginRequest request{server, share, {}, false, options_.Logins->CanRemember()};
    if (std::optional<Login> given = options_.Logins->Find(server, share))
    {
        request.Previous = {given->User, given->Domain, {}};
        request.Refused = true;
        options_.Logins->Refused(server, share);
    }
    auto ask = [asker = options_.Asker, request](const GRunReply<LoginAnswer> &reply) { asker->Ask(request, reply); };
    std::optional<LoginAnswer> answer = run_.AskLater<LoginAnswer>(StopToken(), ask);
    if (!answer || StopRequested())
        return false;
    options_.Logins->Keep(server, share, answer->Given, answer->Remember);
    return true;
}

void GSearchThread::ReportNetError(const std::string &url, int error, bool withPath)
{
    NetError = true;
    SetStatus(NetErrorText(url, error, withPath));
}
