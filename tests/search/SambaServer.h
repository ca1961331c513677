// A real Samba server for the tests: smbd on 127.0.0.1 with its own
// configuration in a temporary folder, a guest share "pub" over a folder of
// its own and a port of its own.
#pragma once

#include <sys/types.h>

#include <string>

#include "core/TempDir.h"

class SambaServer
{
public:
    // The smbd program, or empty when Samba is not installed.
    static std::string Program();

    SambaServer();
    ~SambaServer();
    SambaServer(const SambaServer &) = delete;
    SambaServer &operator=(const SambaServer &) = delete;

    // Starts smbd and waits until it takes connections; false (with the
    // reason in Error) when it did not come up.
    bool Start();
    const std::string &Error() const { return error_; }

    // smb://127.0.0.1:port
    std::string Address() const;
    // Writes a file into the share's folder.
    void Write(const std::string &name, const std::string &bytes = "x") { share_.Write(name, bytes); }
    // Makes a symbolic link in the share's folder (the server follows it).
    void Link(const std::string &name, const std::string &target);

private:
    void WriteConfig(const std::string &path);

    TempDir root_;
    TempDir share_;
    int port_ = 0;
    pid_t pid_ = -1;
    std::string error_;
};

// A port on 127.0.0.1 that takes connections and never answers.
class SilentServer
{
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;
    std::string Address() const;

private:
    int socket_ = -1;
    int port_ = 0;
};
