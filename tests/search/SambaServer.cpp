#include "search/SambaServer.h"

#include "core/RunQuietly.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/DieWithParent.h"

namespace
{

// Binds a socket to a free port of 127.0.0.1; the socket, or -1.
int BindLoopback(int &port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, which lets the kernel choose a free one; getsockname then reads the choice
    // back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
    {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

// Tests for a listener with a bare TCP connection that is closed at once; no SMB is spoken.
bool Accepts(int port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(std::uint16_t(port));
    bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

}  // namespace

// Takes the first path that is executable; an empty result makes Start report that smbd is not
// installed.
std::string SambaServer::Program()
{
    for (const char *path : {"/usr/sbin/smbd", "/usr/local/sbin/smbd", "/sbin/smbd"})
    {
        if (::access(path, X_OK) == 0)
            return path;
    }
    return {};
}

// With port 0 the number is chosen in Start, so Address is of use only after that.
SambaServer::SambaServer(int port) : port_(port)
{
    // The share's accounts read it through every folder above it.
    ::chmod(share_.Path().c_str(), 0755);
    ::chmod(private_.Path().c_str(), 0755);
}

SambaServer::~SambaServer()
{
    // The check matters: kill with 0 or -1 would signal a whole group or every process within
    // reach. Waiting for the end also keeps the temporary folders, removed after this body, in
    // place until smbd is gone.
    if (pid_ > 0)
    {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

std::string SambaServer::Address() const
{
    return "smb://127.0.0.1:" + std::to_string(port_);
}

void SambaServer::Link(const std::string &name, const std::string &target)
{
    // The name may contain folders, which are made first. The target is stored as given, so a
    // relative one counts from the link's own folder.
    std::filesystem::path link = share_ / name;
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_directory_symlink(target, link);
}

bool SambaServer::SetPassword(const std::string &password)
{
    std::string command = "smbpasswd -c '" + (root_ / "smb.conf") + "' -s -a " + PrivateUser + " >'" +
                          (root_ / "smbpasswd.out") + "' 2>&1";
    std::FILE *in = ::popen(command.c_str(), "w");
    if (!in)
        return false;
    // With -s smbpasswd reads its standard input, where it expects the new password and its
    // repetition: "x" is sent as "x\nx\n".
    std::string twice = password + "\n" + password + "\n";
    std::fwrite(twice.data(), 1, twice.size(), in);
    // pclose waits for the command and returns its status, so the output file is complete when it
    // is read below.
    if (::pclose(in) == 0)
        return true;
    error_ = "smbpasswd failed: " + TempDir::Contents(root_ / "smbpasswd.out");
    return false;
}

void SambaServer::Lock(const std::string &folder)
{
    // Mode 0700 leaves rights to the owner alone, so another ordinary account can see the folder's
    // name but not list it.
    std::filesystem::path path = share_ / folder;
    std::filesystem::create_directories(path);
    ::chmod(path.c_str(), 0700);
}

void SambaServer::WriteConfig(const std::string &path)
{
    std::string dir = root_.Path();
    for (const char *sub : {"private", "lock", "state", "cache", "pid", "ncalrpc"})
        std::filesystem::create_directories(dir + "/" + sub);
    // The stream closes when the function returns, so the file is complete before Start forks
    // smbd.
    std::ofstream conf(path);
    conf << "[global]\n"
         << "workgroup = TARVELTEST\nnetbios name = TARVELTEST\nserver role = standalone server\n"
         << "interfaces = 127.0.0.1\nbind interfaces only = yes\nsmb ports = " << port_ << "\n"
         << "disable netbios = yes\nmap to guest = Bad User\nguest account = nobody\n"
         << "passdb backend = tdbsam:" << dir << "/private/passdb.tdb\n"
         << "private dir = " << dir << "/private\nlock directory = " << dir << "/lock\n"
         << "state directory = " << dir << "/state\ncache directory = " << dir << "/cache\n"
         << "pid directory = " << dir << "/pid\nncalrpc dir = " << dir << "/ncalrpc\n"
         << "log file = " << dir << "/log.smbd\n"
         << "load printers = no\nprinting = bsd\nprintcap name = /dev/null\ndisable spoolss = yes\n"
         << "[pub]\npath = " << share_.Path() << "\nguest ok = yes\nguest only = yes\nread only = yes\n"
         // A hidden share over the same folder: the search must not walk it.
         << "[hidden$]\npath = " << share_.Path() << "\nguest ok = yes\n";
    if (withPrivate_)
        conf << "[private]\npath = " << private_.Path() << "\nguest ok = no\nread only = yes\nvalid users = "
             << PrivateUser << "\n";
}

bool SambaServer::Start()
{
    std::string program = Program();
    // A given port needs no probe, and 0 stands for that. Otherwise the probe is the socket that
    // holds the port just found, and it is closed before the fork because smbd has to bind the
    // port itself.
    int probe = port_ ? 0 : BindLoopback(port_);
    if (program.empty() || probe < 0)
    {
        error_ = program.empty() ? "smbd is not installed" : "no free port";
        return false;
    }
    if (probe > 0)
        ::close(probe);
    std::string config = root_ / "smb.conf";
    WriteConfig(config);
    // Taken before the fork, as getpid in the child would return the child's own number.
    const pid_t self = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0)
    {
        DieWithParent(self);
        // A group of its own: smbd signals its whole group when it ends.
        ::setpgid(0, 0);
        std::string log = root_ / "smbd.out";
        std::FILE *out = std::freopen(log.c_str(), "w", stdout);
        (void)out;
        ::dup2(STDOUT_FILENO, STDERR_FILENO);
        ::execl(program.c_str(), "smbd", "--foreground", "--no-process-group", "--debug-stdout", "-s",
                config.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // Up to 600 tries with pauses of 100 ms, so about a minute before giving up.
    for (int i = 0; i < 600; ++i)
    {
        if (Accepts(port_))
        {
            // Listing shares starts smbd's RPC helpers on demand, a dozen
            // processes, which on a busy machine takes longer than a search's
            // limit: they are started here, once, outside any test's timing.
            RunQuietly({"timeout", "60", "smbclient", "-N", "-s", config, "-p", std::to_string(port_), "-L",
                        "//127.0.0.1"});
            return true;
        }
        int status = 0;
        // WNOHANG returns 0 while smbd runs. An exec that failed ends up here too, through exit
        // code 127. The child is reaped by this call, so pid_ is reset to keep the destructor from
        // signalling a number that may be in use again.
        if (::waitpid(pid_, &status, WNOHANG) == pid_)
        {
            pid_ = -1;
            error_ = "smbd ended at once: " + TempDir::Contents(root_ / "smbd.out");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // pid_ stays set here, so the destructor still ends the process.
    error_ = "smbd takes no connections: " + TempDir::Contents(root_ / "smbd.out");
    return false;
}

SilentServer::SilentServer()
{
    // On failure socket_ is -1 and port_ is left as it was; listening and closing are then
    // skipped.
    socket_ = BindLoopback(port_);
    // The kernel completes the connections; nobody ever reads or answers.
    if (socket_ >= 0)
        ::listen(socket_, 16);
}

SilentServer::~SilentServer()
{
    if (socket_ >= 0)
        ::close(socket_);
}

std::string SilentServer::Address() const
{
    return "smb://127.0.0.1:" + std::to_string(port_);
}
