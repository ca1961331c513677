/*
 * Finds computers by sending one WS-Discovery probe over UDP and gathering the hosts named in the
 * answers. WsdDiscover sends the probe under a fresh message id and passes each datagram to
 * WsdComputerAddresses, which takes it only when it relates to that id, is a ProbeMatches and
 * lists the type Computer. The XML is searched as plain text, not parsed, and the views
 * ElementText returns point into the caller's buffer. Each host is kept once, in the order found.
 */
#include "search/WsDiscovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>
#include <random>

namespace
{

// A datagram is at most this long; larger answers are not WS-Discovery's.
constexpr std::size_t MaxAnswer = 65536;
// More hosts than this in one answer is not an answer.
constexpr std::size_t MaxAddresses = 64;
// Bounds how long a stop request or the deadline goes unnoticed while no datagram arrives.
constexpr int PollMs = 50;

// The text of the first element whose local name is name, whatever its
// namespace prefix; none when there is no such element.
std::optional<std::string_view> ElementText(std::string_view xml, std::string_view name)
{
    for (std::size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1))
    {
        // The slash ends a name too, so a closing tag such as "</wsd:Types>" gives an empty name
        // and is passed over.
        std::size_t end = xml.find_first_of(" \t\r\n/>", at + 1);
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view tag = xml.substr(at + 1, end - at - 1);
        if (std::size_t colon = tag.find(':'); colon != std::string_view::npos)
            tag.remove_prefix(colon + 1);
        if (tag != name)
            continue;
        std::size_t open = xml.find('>', end);
        // "<wsd:Types/>" is present but empty: it gives an empty text, not none. The search starts
        // at end because that may be the '>' itself.
        if (open == std::string_view::npos || xml[open - 1] == '/')
            return std::string_view();
        std::size_t close = xml.find('<', open + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        // The text stops at the next '<', so an element with children gives only what stands
        // before the first child.
        return xml.substr(open + 1, close - open - 1);
    }
    return std::nullopt;
}

std::string_view Trim(std::string_view text)
{
    std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool HasWord(std::string_view words, std::string_view word)
{
    for (std::size_t at = 0; at < words.size();)
    {
        std::size_t start = words.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos)
            break;
        // The last word has no blank after it: find_first_of then gives npos, which min turns into
        // the length of the text.
        std::size_t end = std::min(words.find_first_of(" \t\r\n", start), words.size());
        std::string_view item = words.substr(start, end - start);
        // Prefixes are dropped and whole words compared: "wsdp:Device pub:Computer" has the word
        // "Computer", but "pub:Computers" does not.
        if (std::size_t colon = item.find(':'); colon != std::string_view::npos)
            item.remove_prefix(colon + 1);
        if (item == word)
            return true;
        at = end;
    }
    return false;
}

// The host of an http:// or https:// address: a name, an IPv4 address or a
// bracketed IPv6 address (kept in its brackets, as an smb:// address wants it).
std::string HostOf(std::string_view url)
{
    std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos)
        return {};
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    std::size_t bracket = rest.find(']');
    // Must come before the cut at the colon, since an IPv6 address has colons of its own:
    // "[fe80::1]:80" gives "[fe80::1]". Without the closing bracket there is no host.
    if (rest.starts_with('['))
        return bracket == std::string_view::npos ? std::string() : std::string(rest.substr(0, bracket + 1));
    return std::string(rest.substr(0, rest.find(':')));
}

bool IsHostText(std::string_view host)
{
    // The cast is needed because isalnum is undefined for the negative values that bytes above 127
    // have where char is signed.
    return !host.empty() && host.size() < 256 && std::all_of(host.begin(), host.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
}

std::string NewMessageId()
{
    std::random_device random;
    std::uniform_int_distribution<unsigned> byte(0, 255);
    unsigned char id[16];
    for (unsigned char &b : id)
        b = static_cast<unsigned char>(byte(random));
    id[6] = static_cast<unsigned char>((id[6] & 0x0f) | 0x40);  // a random (version 4) uuid
    // The uuid's variant: the top two bits become 10, so 0xff turns into 0xbf.
    id[8] = static_cast<unsigned char>((id[8] & 0x3f) | 0x80);
    // 32 hex digits, 4 hyphens and the closing null.
    char text[37];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", id[0],
                  id[1], id[2], id[3], id[4], id[5], id[6], id[7], id[8], id[9], id[10], id[11], id[12], id[13],
                  id[14], id[15]);
    return std::string("urn:uuid:") + text;
}

}  // namespace

std::string WsdProbeMessage(std::string_view messageId)
{
    // wsdd answers only a probe whose types are exactly "wsdp:Device";
    // computers are told apart by the types of their answers.
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                       "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\""
                       " xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
                       " xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\""
                       " xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\">"
                       "<soap:Header><wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>"
                       "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</wsa:Action>"
                       "<wsa:MessageID>") +
           std::string(messageId) +
           "</wsa:MessageID></soap:Header>"
           "<soap:Body><wsd:Probe><wsd:Types>wsdp:Device</wsd:Types></wsd:Probe></soap:Body></soap:Envelope>";
}

std::vector<std::string> WsdComputerAddresses(std::string_view answer, std::string_view messageId,
                                              const std::string &sender)
{
    std::optional<std::string_view> relatesTo = ElementText(answer, "RelatesTo");
    std::optional<std::string_view> action = ElementText(answer, "Action");
    std::optional<std::string_view> types = ElementText(answer, "Types");
    // The id is compared without the blanks around it, and of the action only the ending counts,
    // whatever namespace stands before it.
    if (!relatesTo || Trim(*relatesTo) != messageId || !action || !Trim(*action).ends_with("/ProbeMatches") ||
        !types || !HasWord(*types, "Computer"))
        return {};
    std::vector<std::string> addresses;
    // A missing XAddrs counts as an empty one, which leads to the sender below.
    std::string_view xaddrs = ElementText(answer, "XAddrs").value_or("");
    for (std::size_t at = 0; at < xaddrs.size() && addresses.size() < MaxAddresses;)
    {
        std::size_t start = xaddrs.find_first_not_of(" \t\r\n", at);
        if (start == std::string_view::npos)
            break;
        std::size_t end = std::min(xaddrs.find_first_of(" \t\r\n", start), xaddrs.size());
        std::string host = HostOf(xaddrs.substr(start, end - start));
        // A host that fails the check or is already listed is skipped and does not count towards
        // MaxAddresses.
        if (IsHostText(host) && std::find(addresses.begin(), addresses.end(), host) == addresses.end())
            addresses.push_back(host);
        at = end;
    }
    // An answer that passed the checks but names no usable host still shows a computer is there,
    // so the address it came from stands in.
    if (addresses.empty() && !sender.empty())
        addresses.push_back(sender);
    return addresses;
}

// Gives an empty list when the socket, the target's address or the sending fails, just as when
// nobody answers.
std::vector<std::string> WsdDiscover(const WsdTarget &target, const std::function<bool()> &stopping)
{
    std::vector<std::string> found;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(target.Port));
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return found;
    std::string id = NewMessageId();
    std::string probe = WsdProbeMessage(id);
    // inet_pton takes only a numeric IPv4 address, not a host name; the probe is sent only once it
    // has filled in the destination.
    if (::inet_pton(AF_INET, target.Address.c_str(), &to.sin_addr) != 1 ||
        ::sendto(fd, probe.data(), probe.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) < 0)
    {
        ::close(fd);
        return found;
    }
    std::vector<char> buffer(MaxAnswer);
    // The limit counts from the sending of the probe, and answers do not extend it: several
    // computers may reply, so the loop runs on after the first.
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(target.LimitMs);
    while (std::chrono::steady_clock::now() < end && !(stopping && stopping()))
    {
        pollfd wait{fd, POLLIN, 0};
        // A timeout and an interrupted poll both go back to the loop's head, where the deadline
        // and stopping are looked at.
        if (::poll(&wait, 1, PollMs) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t length = sizeof from;
        ssize_t got = ::recvfrom(fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>(&from), &length);
        if (got <= 0)
            continue;
        char sender[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, sender, sizeof sender);
        // The buffer is reused for the next datagram; the addresses are strings of their own, so
        // they outlast it.
        for (std::string &address : WsdComputerAddresses({buffer.data(), std::size_t(got)}, id, sender))
        {
            // One computer may answer more than once, and two answers may name the same host.
            if (std::find(found.begin(), found.end(), address) == found.end())
                found.push_back(std::move(address));
        }
    }
    ::close(fd);
    return found;
}
