#include "search/ServerList.h"

#include <algorithm>
#include <utility>

#include "search/SearchNames.h"
#include "zul/core/ZulString.h"

namespace
{

constexpr std::string_view DefaultPort = ":445";

// "host:port" as the host and ":port" (empty without one); a bracketed IPv6
// address keeps its colons.
std::pair<std::string_view, std::string_view> SplitPort(std::string_view server)
{
    std::size_t colon = server.starts_with('[') ? server.find("]:") : server.rfind(':');
    if (colon == std::string_view::npos)
        return {server, {}};
    if (server.starts_with('['))
        colon++;
    return {server.substr(0, colon), server.substr(colon)};
}

// A host's keys with the given port: the lower-case host, and for a ".local"
// name its first label too, as the browse list names that host.
void AddKeys(std::string_view host, std::string_view port, std::vector<std::string> &keys)
{
    std::string lower = LowerAsciiText(host);
    keys.push_back(lower + std::string(port));
    if (lower.ends_with(".local"))
        keys.push_back(lower.substr(0, lower.find('.')) + std::string(port));
}

}  // namespace

std::string ServerUrl(const std::string &text)
{
    std::string_view rest = text;
    if (IsSmbPath(rest))
        rest.remove_prefix(SmbScheme.size());
    while (rest.ends_with('/'))
        rest.remove_suffix(1);
    if (rest.empty() || rest.find_first_of("/ \t\r\n") != std::string_view::npos)
        return {};
    auto [host, port] = SplitPort(rest);
    if (host.empty())
        return {};
    return std::string(SmbScheme) + std::string(host) + std::string(port == DefaultPort ? "" : port);
}

bool ServerList::Add(const std::string &url, const std::vector<std::string> &aliases)
{
    std::string server = ServerUrl(url);
    if (server.empty())
        return false;
    auto [host, port] = SplitPort(std::string_view(server).substr(SmbScheme.size()));
    std::vector<std::string> keys;
    AddKeys(host, port, keys);
    for (const std::string &alias : aliases)
        AddKeys(alias, port, keys);
    bool known = std::any_of(keys.begin(), keys.end(), [this](const std::string &key) { return keys_.contains(key); });
    keys_.insert(keys.begin(), keys.end());
    return !known;
}
