// The servers one search visits, each once however often and however it was
// found: by the browse list, DNS-SD, WS-Discovery or the user's list.
#pragma once

#include <set>
#include <string>
#include <vector>

// "nas", "smb://NAS", "smb://nas:445/" all give "smb://nas"; another port
// stays. Empty for a text that names no server.
std::string ServerUrl(const std::string &text);

class ServerList
{
public:
    // Takes a server with the other names it goes by (a DNS-SD host name);
    // false when it or one of its names was taken before.
    bool Add(const std::string &url, const std::vector<std::string> &aliases = {});

private:
    std::set<std::string> keys_;
};
