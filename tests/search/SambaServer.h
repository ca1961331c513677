// A real Samba server for the tests: smbd on 127.0.0.1 with its own
// configuration in a temporary folder, a guest share "pub" over a folder of
// its own (and, when asked for, a share "private" for the user "daemon" only)
// and a port of its own.
#pragma once

#include <sys/types.h>

#include <string>

#include "core/TempDir.h"

class SambaServer
{
public:
    // The smbd program, or empty when Samba is not installed.
    static std::string Program();

    // port: the port to serve on; 0 takes a free one.
    explicit SambaServer(int port = 0);
    ~SambaServer();
    SambaServer(const SambaServer &) = delete;
    SambaServer &operator=(const SambaServer &) = delete;

    // Starts smbd and waits until it takes connections; false (with the
    // reason in Error) when it did not come up.
    bool Start();
    const std::string &Error() const { return error_; }

    // smb://127.0.0.1:port
    std::string Address() const;
    int Port() const { return port_; }
    // Writes a file into the share's folder.
    void Write(const std::string &name, const std::string &bytes = "x") { share_.Write(name, bytes); }
    // Before Start: serves the share "private" too.
    void AddPrivateShare() { withPrivate_ = true; }
    // Writes a file into the share "private".
    void WritePrivate(const std::string &name) { private_.Write(name, "x"); }
    // Gives the user of the share "private" (an account every Debian system
    // has) a Samba password; after Start. False with the reason in Error.
    bool SetPassword(const std::string &password);
    static constexpr const char *PrivateUser = "daemon";

    // Makes a folder of the share unreadable for every account but root.
    void Lock(const std::string &folder);
    // Makes a symbolic link in the share's folder (the server follows it).
    void Link(const std::string &name, const std::string &target);

private:
    void WriteConfig(const std::string &path);

    TempDir root_;
    TempDir share_;
    TempDir private_;
    bool withPrivate_ = false;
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
