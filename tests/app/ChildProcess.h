// A program started by a test, with its own environment additions, that is
// stopped (by its own process id only) when the object goes.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts argv[0] (looked up in PATH) with env entries ("NAME=value") added to
    // this process's environment. extraFd, when not -1, becomes the child's fd 3.
    // Output goes to logPath (or /dev/null when empty).
    bool Start(const std::vector<std::string> &argv, const std::vector<std::string> &env = {},
               const std::string &logPath = {}, int extraFd = -1);
    // The exit code, or -1 when the process did not end within timeoutMs or died of a signal.
    int Wait(int timeoutMs);
    bool Running();
    void Stop();  // SIGTERM, then SIGKILL if it lingers
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int status_ = 0;
};

// Runs a program to its end and returns its standard output ("" on failure).
std::string RunAndRead(const std::vector<std::string> &argv, const std::vector<std::string> &env = {});
