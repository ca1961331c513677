/*
 * Runs a program for a test by fork and exec, with its output going to a log file. Start keeps the
 * child's id in pid_; Wait and Stop collect the exit status into status_ and set pid_ back to -1,
 * after which Stop has nothing left to signal. RunAndRead joins these steps and reads the log
 * back.
 */
#include "app/ChildProcess.h"

#include "core/DieWithParent.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

// An inherited entry gives way to an extra one of the same name: with "DISPLAY=:5" in extra, an
// inherited "DISPLAY=:0" is dropped. Left in, it would come first and getenv would find it.
std::vector<std::string> MergedEnvironment(const std::vector<std::string> &extra)
{
    std::vector<std::string> merged;
    for (char **entry = environ; *entry; ++entry) {
        std::string item = *entry;
        std::string name = item.substr(0, item.find('='));
        bool replaced = false;
        for (const std::string &e : extra)
            replaced = replaced || e.substr(0, e.find('=')) == name;
        if (!replaced)
            merged.push_back(item);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers lead into the strings of texts, which must stay unchanged and alive until exec. The
// closing null marks the end of the list.
std::vector<char *> Pointers(std::vector<std::string> &texts)
{
    std::vector<char *> pointers;
    for (std::string &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildProcess::~ChildProcess()
{
    Stop();
}

bool ChildProcess::Start(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                         const std::string &logPath, int extraFd)
{
    // All lists are built before the fork, so the child need not allocate for them while a lock of
    // the parent's heap may be held.
    std::vector<std::string> args = argv;
    std::vector<std::string> environment = MergedEnvironment(env);
    std::vector<char *> argPointers = Pointers(args);
    std::vector<char *> envPointers = Pointers(environment);
    const char *log = logPath.empty() ? "/dev/null" : logPath.c_str();
    // Closed by a successful exec; the child's errno comes through it otherwise.
    int failure[2];
    if (::pipe2(failure, O_CLOEXEC) != 0)
        return false;
    // Taken before the fork, since getpid in the child would give the child's own id.
    const pid_t self = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        DieWithParent(self);
        int out = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        // dup2 clears close-on-exec on the copies, so descriptors 1, 2 and 3 survive exec while
        // out itself closes.
        bool ready = out >= 0 && ::dup2(out, 1) == 1 && ::dup2(1, 2) == 2 && (extraFd < 0 || ::dup2(extraFd, 3) == 3);
        if (ready)
            ::execvpe(argPointers[0], argPointers.data(), envPointers.data());
        int error = errno;
        (void)!::write(failure[1], &error, sizeof error);
        ::_exit(127);
    }
    ::close(failure[1]);
    // With the parent's write end closed, read meets the end of the pipe as soon as exec closes
    // the child's. A full int means that the child failed before its program ran.
    int error = 0;
    const bool failed = pid_ < 0 || ::read(failure[0], &error, sizeof error) == sizeof error;
    ::close(failure[0]);
    if (failed && pid_ > 0)
        ::waitpid(pid_, nullptr, 0);
    if (failed)
        pid_ = -1;
    return !failed;
}

int ChildProcess::Wait(int timeoutMs)
{
    if (pid_ <= 0)
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
            pid_ = -1;
            return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

bool ChildProcess::Running()
{
    return pid_ > 0 && waitpid(pid_, &status_, WNOHANG) == 0;
}

void ChildProcess::Stop()
{
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    // Wait gives -1 both for a timeout and for a death by signal. Only after a timeout is pid_
    // still positive, so SIGKILL never goes to an id already collected.
    if (Wait(3000) == -1 && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    pid_ = -1;
}

std::string RunAndRead(const std::vector<std::string> &argv, const std::vector<std::string> &env)
{
    char path[] = "/tmp/tarvel-run-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return {};
    close(fd);
    std::string output;
    ChildProcess child;
    if (child.Start(argv, env, path) && child.Wait(20000) == 0) {
        FILE *file = fopen(path, "r");
        char buffer[4096];
        size_t got;
        while (file && (got = fread(buffer, 1, sizeof buffer, file)) > 0)
            output.append(buffer, got);
        if (file)
            fclose(file);
    }
    unlink(path);
    return output;
}
