/*
 * Plays one discovery host over UDP for a single exchange. The constructor binds the socket and
 * records the port before it starts the thread. Serve, on that thread, waits for one datagram,
 * keeps it and sends the prepared answers back to its sender. The thread writes probe_, and Probe
 * joins the thread before handing it out, so no lock is needed.
 */
#include "search/WsdResponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace
{
// How long it waits for the probe: the tests' probes come at once.
constexpr int ProbeWaitMs = 10000;
}  // namespace

// With the default id the placeholder is replaced by itself and stays in the text for Serve to
// fill in.
std::string WsdAnswer(const std::string &name, const std::string &id)
{
    std::ifstream in(std::string(TARVEL_TEST_DATA) + "/wsd/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return std::regex_replace(text.str(), std::regex("\\{ID\\}"), id);
}

WsdResponder::WsdResponder(std::vector<std::string> answers, bool multicast) : answers_(std::move(answers))
{
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(multicast ? INADDR_ANY : INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname reads back below.
    address.sin_port = htons(multicast ? 3702 : 0);
    ip_mreq group{};
    group.imr_multiaddr.s_addr = inet_addr("239.255.255.250");
    group.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // port_ stays 0 unless every call here succeeds, and Serve then returns at once.
    if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
        (!multicast || ::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) == 0) &&
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
}

WsdResponder::~WsdResponder()
{
    // Joins the thread first, so that the socket is not closed while Serve still uses it.
    Probe();
    if (fd_ >= 0)
        ::close(fd_);
}

const std::string &WsdResponder::Probe()
{
    if (thread_.joinable())
        thread_.join();
    return probe_;
}

void WsdResponder::Serve()
{
    pollfd wait{fd_, POLLIN, 0};
    if (port_ == 0 || ::poll(&wait, 1, ProbeWaitMs) <= 0)
        return;
    char buffer[65536];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    ssize_t got = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length);
    if (got <= 0)
        return;
    probe_.assign(buffer, std::size_t(got));
    std::smatch id;
    if (!std::regex_search(probe_, id, std::regex("<wsa:MessageID>([^<]*)</wsa:MessageID>")))
        return;
    for (const std::string &answer : answers_)
    {
        // id points into probe_, so probe_ must not change while the answers are sent.
        std::string text = std::regex_replace(answer, std::regex("\\{ID\\}"), id[1].str());
        ::sendto(fd_, text.data(), text.size(), 0, reinterpret_cast<sockaddr *>(&from), length);
    }
}
