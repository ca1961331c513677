#include "search/DnsSdBrowser.h"

#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>

#include <chrono>

namespace
{

constexpr int PollMs = 50;
// A network that announces more servers than this is not searched whole.
constexpr std::size_t MaxServers = 256;

struct Browse
{
    AvahiClient *client = nullptr;
    std::vector<DnsSdServer> servers;
    int resolving = 0;
    bool listed = false;  // the daemon has told everything it knew at the start
    bool failed = false;
};

void Resolved(AvahiServiceResolver *resolver, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char *,
              const char *, const char *, const char *hostName, const AvahiAddress *address, uint16_t port,
              AvahiStringList *, AvahiLookupResultFlags, void *data)
{
    auto *browse = static_cast<Browse *>(data);
    if (event == AVAHI_RESOLVER_FOUND && address && browse->servers.size() < MaxServers)
    {
        char text[AVAHI_ADDRESS_STR_MAX];
        avahi_address_snprint(text, sizeof text, address);
        browse->servers.push_back({hostName ? hostName : "", text, port});
    }
    browse->resolving--;
    avahi_service_resolver_free(resolver);
}

void Browsed(AvahiServiceBrowser *, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
             const char *name, const char *type, const char *domain, AvahiLookupResultFlags, void *data)
{
    auto *browse = static_cast<Browse *>(data);
    switch (event)
    {
    case AVAHI_BROWSER_NEW:
        // IPv4 only: an IPv6 link-local address needs its interface, which an smb:// address cannot carry.
        if (avahi_service_resolver_new(browse->client, interface, protocol, name, type, domain, AVAHI_PROTO_INET,
                                       AvahiLookupFlags(0), Resolved, browse))
            browse->resolving++;
        break;
    case AVAHI_BROWSER_ALL_FOR_NOW: browse->listed = true; break;
    case AVAHI_BROWSER_FAILURE: browse->failed = true; break;
    default: break;
    }
}

}  // namespace

std::vector<DnsSdServer> DnsSdDiscover(int limitMs, const std::function<bool()> &stopping)
{
    AvahiSimplePoll *poll = avahi_simple_poll_new();
    if (!poll)
        return {};
    Browse browse;
    int error = 0;
    // No flags: without a running daemon this fails at once.
    browse.client = avahi_client_new(avahi_simple_poll_get(poll), AvahiClientFlags(0), nullptr, nullptr, &error);
    AvahiServiceBrowser *browser =
        browse.client ? avahi_service_browser_new(browse.client, AVAHI_IF_UNSPEC, AVAHI_PROTO_INET, "_smb._tcp",
                                                  nullptr, AvahiLookupFlags(0), Browsed, &browse)
                      : nullptr;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (browser && !browse.failed && !(browse.listed && browse.resolving == 0) &&
           std::chrono::steady_clock::now() < end && !(stopping && stopping()))
    {
        if (avahi_simple_poll_iterate(poll, PollMs) != 0)
            break;
    }
    // Freeing the client frees its browser and the resolvers still running.
    if (browse.client)
        avahi_client_free(browse.client);
    avahi_simple_poll_free(poll);
    return browse.servers;
}
