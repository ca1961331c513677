/*
 * Runs two child daemons for the tests, a session bus and a keyring on it. Start brings up the bus
 * first, reads its address from a pipe and puts it into this process's environment, where the
 * keyring and the libsecret client find it. It then hands the keyring its password and polls until
 * a store can remember. The destructor ends both and restores the address the constructor saved.
 */
#include "search/SecretServiceSession.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "core/DieWithParent.h"
#include "search/CredentialStore.h"

namespace
{

void End(pid_t pid)
{
    // A pid of -1 (never started, or a failed fork) must not reach kill, where it would mean every
    // process we may signal.
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

// A session bus that starts no services of its own: the test starts the keyring.
const char *BusConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:dir=@DIR@</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
)";

}  // namespace

SecretServiceSession::SecretServiceSession()
{
    if (const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS"))
    {
        hadAddress_ = true;
        oldAddress_ = address;
    }
}

SecretServiceSession::~SecretServiceSession()
{
    // The keyring goes before the bus it is connected to; dir_ is destroyed after this body, when
    // both have been waited for.
    End(keyring_);
    End(bus_);
    if (hadAddress_)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", oldAddress_.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

bool SecretServiceSession::Start()
{
    std::string config = BusConfig;
    config.replace(config.find("@DIR@"), 5, dir_.Path());
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // daemon reads it.
    std::ofstream(dir_ / "bus.conf") << config;
    int address[2];
    if (::pipe(address) != 0)
        return false;
    // Taken before the fork: in the child, getpid would give the child's own id.
    const pid_t self = ::getpid();
    bus_ = ::fork();
    if (bus_ == 0)
    {
        DieWithParent(self);
        ::dup2(address[1], STDOUT_FILENO);
        ::execlp("dbus-daemon", "dbus-daemon", "--nofork", "--print-address=1", "--config-file",
                 (dir_ / "bus.conf").c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(address[1]);
    // Bounded: a child that hangs before it runs the daemon fails the start.
    std::string line;
    char c;
    pollfd ready{address[0], POLLIN, 0};
    // Byte by byte up to the newline. If the daemon exits early, read returns 0, because the
    // parent closed its own writing end above.
    while (::poll(&ready, 1, 5000) == 1 && ::read(address[0], &c, 1) == 1 && c != '\n')
        line += c;
    ::close(address[0]);
    if (line.empty())
    {
        error_ = "dbus-daemon did not start (package dbus)";
        return false;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", line.c_str(), 1);
    int password[2];
    if (::pipe(password) != 0)
        return false;
    keyring_ = ::fork();
    if (keyring_ == 0)
    {
        // The child must close its copy of the writing end too, or its input would never end.
        DieWithParent(self);
        ::dup2(password[0], STDIN_FILENO);
        ::close(password[1]);
        // Its keyrings and control socket in the test's folder, never the user's.
        ::setenv("HOME", dir_.Path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", dir_.Path().c_str(), 1);
        std::freopen((dir_ / "keyring.out").c_str(), "w", stdout);
        ::dup2(STDOUT_FILENO, STDERR_FILENO);
        ::execlp("gnome-keyring-daemon", "gnome-keyring-daemon", "--foreground", "--components=secrets", "--unlock",
                 static_cast<char *>(nullptr));
        ::_exit(127);
    }
    ::close(password[0]);
    // The new login keyring's own password, read up to the end of input.
    (void)!::write(password[1], "keyring", 7);
    ::close(password[1]);
    // A hundred tries with 100 ms between them, so at least ten seconds before giving up.
    for (int i = 0; i < 100; ++i)
    {
        if (CredentialStore().CanRemember())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    error_ = "gnome-keyring-daemon does not answer (package gnome-keyring): " + TempDir::Contents(dir_ / "keyring.out");
    return false;
}
