#include "zul/core/ZulTrash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "zul/core/ZulString.h"

namespace {

// Bound on name collisions tried in one trash ("name", "name.2", ...).
constexpr int MaxCollisions = 10000;

std::string Parent(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string &path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Absolute(const std::string &path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char *cwd = ::getcwd(nullptr, 0);
    if (!cwd)
        return path;
    std::string full = std::string(cwd) + "/" + path;
    std::free(cwd);
    return full;
}

// The path with its folder resolved (links, "..", "."), so that the mount top is
// found from the real folder and the recorded path leads back to the file.
std::string RealFolder(const std::string &path)
{
    char *folder = ::realpath(Parent(path).c_str(), nullptr);
    if (!folder)
        return path;
    const std::string real = std::string(std::strcmp(folder, "/") == 0 ? "" : folder) + "/" + BaseName(path);
    std::free(folder);
    return real;
}

std::optional<dev_t> Device(const std::string &path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0)
        return std::nullopt;
    return info.st_dev;
}

// A folder of the user's trash, made if missing. One that exists must be the
// user's own: a trash folder another user made (at the top of a shared mount,
// say) would hand them every file moved into it.
bool MakeFolder(const std::string &path)
{
    struct stat info;
    if (::lstat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
    return ::mkdir(path.c_str(), 0700) == 0;
}

// The user's trash: $XDG_DATA_HOME/Trash, or ~/.local/share/Trash.
std::string HomeTrash()
{
    const char *data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/')
        return std::string(data) + "/Trash";
    const char *home = std::getenv("HOME");
    if (!home || home[0] != '/')
        return {};
    return std::string(home) + "/.local/share/Trash";
}

// The folder at the top of the mount that holds path: the last one upwards
// on the same device.
std::string MountTop(const std::string &path, dev_t device)
{
    std::string top = Parent(path);
    while (top != "/") {
        const std::string up = Parent(top);
        const std::optional<dev_t> upDevice = Device(up);
        if (!upDevice || *upDevice != device)
            break;
        top = up;
    }
    return top;
}

// The shared trash of a mount counts only when it is a real folder with the
// sticky bit, so that users cannot take each other's files out of it.
bool SharedTrashUsable(const std::string &folder)
{
    struct stat info;
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX);
}

// Path names in trash info files are URL-escaped, '/' kept.
std::string InfoText(const std::string &recordedPath)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char date[32] = "";
    if (::localtime_r(&now, &local))
        std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + PercentEncode(recordedPath, "/") + "\nDeletionDate=" + date + "\n";
}

bool WriteAll(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// Reserves a free name in the trash by creating its info file exclusively,
// as the trash rules ask, and fills it. The name, or none.
std::optional<std::string> ReserveName(const std::string &trash, const std::string &name,
                                       const std::string &info)
{
    for (int n = 1; n <= MaxCollisions; ++n) {
        const std::string candidate = n == 1 ? name : name + "." + std::to_string(n);
        const std::string infoPath = trash + "/info/" + candidate + ".trashinfo";
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return std::nullopt;
        const bool written = WriteAll(fd, info);
        if (::close(fd) != 0 || !written) {
            ::unlink(infoPath.c_str());
            return std::nullopt;
        }
        return candidate;
    }
    return std::nullopt;
}

// Moves the file into trash, whose info file records recordedPath.
bool MoveInto(const std::string &trash, const std::string &path, const std::string &recordedPath)
{
    if (trash.empty() || !MakeFolder(trash) || !MakeFolder(trash + "/files") || !MakeFolder(trash + "/info"))
        return false;
    const std::optional<std::string> name = ReserveName(trash, BaseName(path), InfoText(recordedPath));
    if (!name)
        return false;
    if (::rename(path.c_str(), (trash + "/files/" + *name).c_str()) == 0)
        return true;
    ::unlink((trash + "/info/" + *name + ".trashinfo").c_str());
    return false;
}

// The user's trash, made on the first use with its parents, when it lies on
// device.
std::optional<std::string> HomeTrashOn(dev_t device)
{
    const std::string trash = HomeTrash();
    if (trash.empty())
        return std::nullopt;
    // Its parent folders (~/.local/share) may not exist yet in a new account.
    for (std::size_t slash = trash.find('/', 1); slash != std::string::npos; slash = trash.find('/', slash + 1))
        ::mkdir(trash.substr(0, slash).c_str(), 0700);
    ::mkdir(trash.c_str(), 0700);
    const std::optional<dev_t> trashDevice = Device(trash);
    if (!trashDevice || *trashDevice != device)
        return std::nullopt;
    return trash;
}

}  // namespace

bool MoveToTrash(const std::string &path)
{
    const std::string full = RealFolder(Absolute(path));
    struct stat info;
    if (full.empty() || ::lstat(full.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    if (const std::optional<std::string> home = HomeTrashOn(info.st_dev))
        return MoveInto(*home, full, full);

    // Another mount: its own trash at its top, recording the path from there.
    const std::string top = MountTop(full, info.st_dev);
    const std::string relative = full.substr(top == "/" ? 1 : top.size() + 1);
    const std::string uid = std::to_string(::getuid());
    const std::string prefix = top == "/" ? "" : top;
    const std::string shared = prefix + "/.Trash";
    if (SharedTrashUsable(shared) && MoveInto(shared + "/" + uid, full, relative))
        return true;
    return MoveInto(prefix + "/.Trash-" + uid, full, relative);
}
