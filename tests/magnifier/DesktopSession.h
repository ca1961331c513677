// A private session for the portal tests: a D-Bus session bus, a PipeWire
// daemon and WirePlumber (which links streams), in a runtime folder of their
// own. This process's PipeWire clients connect to that daemon.
#pragma once

#include <string>

#include "app/ChildProcess.h"

class DesktopSession
{
public:
    DesktopSession();
    ~DesktopSession();
    // Empty when a daemon did not start; Problem() says which.
    const std::string &BusAddress() const { return bus_; }
    std::string PipeWireSocket() const { return folder_ + "/pipewire-0"; }
    const std::string &Problem() const { return problem_; }

private:
    bool WaitForFile(const std::string &path);
    std::string folder_, bus_, problem_;
    ChildProcess dbus_, pipewire_, wireplumber_;
};
