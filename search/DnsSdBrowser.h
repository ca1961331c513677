// DNS-SD: the servers that announce SMB (_smb._tcp: Samba with Avahi, macOS,
// NAS boxes), found through the system's Avahi daemon. Without a daemon
// nothing is found and nothing is said.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct DnsSdServer
{
    std::string HostName;  // "nas.local"
    std::string Address;   // IPv4, as text
    int Port = 445;
};

// Browses and resolves until the daemon has reported every server it knows,
// limitMs has passed or stopping() turns true.
std::vector<DnsSdServer> DnsSdDiscover(int limitMs, const std::function<bool()> &stopping);
