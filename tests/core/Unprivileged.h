// Runs a check as an ordinary user. Tests run as root in containers, and
// root reads folders whatever their permissions say; in that case the check
// runs in a child process that has given up root. Returns the check's result.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

inline bool AsUnprivileged(const std::function<bool()> &check)
{
    if (::geteuid() != 0)
        return check();
    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        const uid_t nobody = 65534;
        bool ok = ::setgid(nobody) == 0 && ::setuid(nobody) == 0 && check();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
