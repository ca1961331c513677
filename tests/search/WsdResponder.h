// A WS-Discovery host for the tests: answers the first probe it gets with
// the answers it was given, their "{ID}" replaced by the probe's message id,
// from 127.0.0.1.
#pragma once

#include <string>
#include <thread>
#include <vector>

class WsdResponder
{
public:
    // multicast: listens on the WS-Discovery group and port (only inside a
    // network namespace of the test's own); else on a free loopback port.
    explicit WsdResponder(std::vector<std::string> answers, bool multicast = false);
    ~WsdResponder();
    WsdResponder(const WsdResponder &) = delete;
    WsdResponder &operator=(const WsdResponder &) = delete;

    // The port it listens on; 0 when it could not listen.
    int Port() const { return port_; }
    // Waits until it has answered (or given up) and returns the probe it got.
    const std::string &Probe();

private:
    void Serve();

    std::vector<std::string> answers_;
    int fd_ = -1;
    int port_ = 0;
    std::string probe_;
    std::thread thread_;
};

// A recorded answer from tests/data/wsd, with "{ID}" replaced by id.
std::string WsdAnswer(const std::string &name, const std::string &id = "{ID}");
