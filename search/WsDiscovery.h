// WS-Discovery: the hosts of the local network that answer a probe for
// devices and call themselves computers (Windows hosts, Linux hosts running
// wsdd). One probe a search; the answers that come within a time limit.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct WsdTarget
{
    // Where the probe goes: the WS-Discovery multicast group, or a
    // responder's own address in tests.
    std::string Address = "239.255.255.250";
    int Port = 3702;
    // How long answers are taken after the probe.
    int LimitMs = 2000;
};

// The probe, with messageId (an urn:uuid:...) as its message id.
std::string WsdProbeMessage(std::string_view messageId);

// The addresses of the computers in an answer to the probe messageId: the
// hosts of the answer's transport addresses (XAddrs), or the sender's address
// when the answer gives none. Empty for anything else (another probe's
// answer, a printer, a malformed message).
std::vector<std::string> WsdComputerAddresses(std::string_view answer, std::string_view messageId,
                                              const std::string &sender);

// Sends one probe and collects the computers' addresses, each once, until
// the limit has passed or stopping() turns true.
std::vector<std::string> WsdDiscover(const WsdTarget &target, const std::function<bool()> &stopping);
