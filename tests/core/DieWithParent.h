// For a daemon a test forks: it is killed when the test process ends, however
// it ends. A test killed by a sanitizer would otherwise leave the daemon
// holding the test runner's output open, and the runner would wait for it.
#pragma once

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

// Call in the child right after fork, with the pid the parent had before it.
inline void DieWithParent(pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended before the request took hold.
    if (::getppid() != parent)
        ::_exit(1);
}
