// A Secret Service of the test's own: a private D-Bus session bus with
// gnome-keyring-daemon on it, its keyring unlocked and kept in a temporary
// folder. The process's DBUS_SESSION_BUS_ADDRESS points to it while it lives.
#pragma once

#include <sys/types.h>

#include <string>

#include "core/TempDir.h"

class SecretServiceSession
{
public:
    SecretServiceSession();
    ~SecretServiceSession();
    SecretServiceSession(const SecretServiceSession &) = delete;
    SecretServiceSession &operator=(const SecretServiceSession &) = delete;

    // Starts both and waits until the service answers; false (with the
    // reason in Error) when it did not come up.
    bool Start();
    const std::string &Error() const { return error_; }

private:
    TempDir dir_;
    pid_t bus_ = -1;
    pid_t keyring_ = -1;
    std::string oldAddress_;
    bool hadAddress_ = false;
    std::string error_;
};
