/*
 * Starts three daemons one after another in a fresh temporary folder and stops them in reverse
 * order. Each step needs the one before it, so the constructor returns at the first failure with
 * the reason in problem_. The bus address is set last, so it is non-empty only when all three were
 * started.
 */
#include "DesktopSession.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

DesktopSession::DesktopSession()
{
    char folder[] = "/tmp/tarvel-session-XXXXXX";
    // mkdtemp() replaces the X's in place. On failure folder_ stays empty, and the destructor then
    // removes nothing.
    if (!mkdtemp(folder))
    {
        problem_ = "no temporary folder";
        return;
    }
    folder_ = folder;
    const std::string address = "unix:path=" + folder_ + "/bus";
    // The empty display variables keep the daemons away from the user's own desktop.
    const std::vector<std::string> env{"XDG_RUNTIME_DIR=" + folder_, "PIPEWIRE_RUNTIME_DIR=" + folder_,
                                       "DBUS_SESSION_BUS_ADDRESS=" + address, "DISPLAY=", "WAYLAND_DISPLAY="};
    // A started process may not listen yet. The socket file shows that the daemon has come far
    // enough for the next one to connect.
    if (!dbus_.Start({"dbus-daemon", "--session", "--nofork", "--address=" + address}, env, folder_ + "/dbus.log") ||
        !WaitForFile(folder_ + "/bus"))
    {
        problem_ = "dbus-daemon did not start";
        return;
    }
    if (!pipewire_.Start({"pipewire"}, env, folder_ + "/pipewire.log") || !WaitForFile(PipeWireSocket()))
    {
        problem_ = "pipewire did not start";
        return;
    }
    if (!wireplumber_.Start({"wireplumber"}, env, folder_ + "/wireplumber.log"))
    {
        problem_ = "wireplumber did not start";
        return;
    }
    // This process's own PipeWire clients (the test's producer) use it too.
    setenv("PIPEWIRE_RUNTIME_DIR", folder_.c_str(), 1);
    bus_ = address;
}

DesktopSession::~DesktopSession()
{
    wireplumber_.Stop();
    pipewire_.Stop();
    dbus_.Stop();
    if (!folder_.empty())
    {
        std::error_code ignored;
        // The error code overload does not throw on failure, which a destructor must not do.
        std::filesystem::remove_all(folder_, ignored);
    }
}

bool DesktopSession::WaitForFile(const std::string &path)
{
    // 100 tries 50 ms apart, so about five seconds before giving up.
    for (int i = 0; i < 100; i++)
    {
        if (access(path.c_str(), F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}
