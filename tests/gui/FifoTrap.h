// A FIFO in a folder of its own that records whether anything opened it for
// reading. Such a reader would wait for a writer for good; the trap lets it go
// at once with an empty stream, so that a test that opens it by mistake fails
// instead of hanging.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/TempDir.h"

class FifoTrap
{
public:
    FifoTrap() : path_(dir_ / "fifo")
    {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        watcher_ = std::thread([this] { Watch(); });
    }
    ~FifoTrap()
    {
        stop_ = true;
        watcher_.join();
    }
    FifoTrap(const FifoTrap &) = delete;
    FifoTrap &operator=(const FifoTrap &) = delete;

    const std::string &Path() const { return path_; }
    bool Made() const { return made_; }
    bool Opened() const { return opened_; }

private:
    // A write end opens without waiting only while a reader has the FIFO open
    // (also one still waiting in open); closing it gives that reader its end.
    void Watch()
    {
        while (!stop_)
        {
            int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
            {
                opened_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    TempDir dir_;
    std::string path_;
    bool made_ = false;
    std::atomic<bool> opened_{false};
    std::atomic<bool> stop_{false};
    std::thread watcher_;
};
