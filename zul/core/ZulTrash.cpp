#include "zul/core/ZulTrash.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string_view>

#include "zul/core/FileAccess.h"
#include "zul/core/ZulString.h"

namespace {

// Bound on name collisions tried in one trash ("name", "name.2", ...).
constexpr int MaxCollisions = 10000;
// Each name in the trash has an info file named after it with this added.
constexpr std::string_view InfoSuffix = ".trashinfo";
// A longer extension is not kept when a name is cut to fit.
constexpr std::size_t MaxKeptExtension = 32;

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
    char *folder = ::realpath(FolderOfPath(path).c_str(), nullptr);
    if (!folder)
        return path;
    const std::string real = std::string(std::strcmp(folder, "/") == 0 ? "" : folder) + "/" + NameOfPath(path);
    std::free(folder);
    return real;
}

// Where a path lies: its device and its mount, which tells apart two mounts
// of one device (a bind mount), between which files cannot be renamed. The
// mount is 0 where the kernel does not tell it.
struct Place
{
    dev_t Device;
    std::uint64_t Mount;
    bool operator==(const Place &) const = default;
};

std::optional<Place> PlaceOf(const std::string &path)
{
    struct statx info;
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &info) != 0)
        return std::nullopt;
    return Place{makedev(info.stx_dev_major, info.stx_dev_minor), (info.stx_mask & STATX_MNT_ID) ? info.stx_mnt_id : 0};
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
// in the same place.
std::string MountTop(const std::string &path, const Place &place)
{
    std::string top = FolderOfPath(path);
    while (top != "/") {
        const std::string up = FolderOfPath(top);
        if (PlaceOf(up) != place)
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

// The longest name the file system of folder takes. Below 64 the names are
// not cut further: a long one is then refused.
std::size_t NameLimit(const std::string &folder)
{
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return std::size_t(std::max(limit > 0 ? limit : long(NAME_MAX), 64L));
}

// The n-th name tried for a file in the trash: its own, then numbered
// ("x.png.2"). A name too long to carry the info file's suffix within limit
// is cut, keeping its extension, and always numbered ("longna~1.png").
std::string TrashName(const std::string &name, int n, std::size_t limit)
{
    const std::string number = std::to_string(n);
    const std::size_t room = limit - InfoSuffix.size();
    const std::string whole = n == 1 ? name : name + "." + number;
    if (whole.size() <= room)
        return whole;
    const std::size_t dot = name.find_last_of('.');
    const bool keepExtension = dot != std::string::npos && dot > 0 && name.size() - dot <= MaxKeptExtension;
    const std::string extension = keepExtension ? name.substr(dot) : "";
    std::size_t cut = room - extension.size() - 1 - number.size();
    // Not inside a UTF-8 character.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut) + "~" + number + extension;
}

// Reserves a free name in the trash by creating its info file exclusively,
// as the trash rules ask, and fills it. The name, or none.
std::optional<std::string> ReserveName(const std::string &trash, const std::string &name,
                                       const std::string &info)
{
    const std::size_t limit = NameLimit(trash + "/info");
    for (int n = 1; n <= MaxCollisions; ++n) {
        const std::string candidate = TrashName(name, n, limit);
        const std::string infoPath = trash + "/info/" + candidate + std::string(InfoSuffix);
        const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return std::nullopt;
        const bool written = WriteAll(fd, info, 0);
        if (::close(fd) != 0 || !written) {
            ::unlink(infoPath.c_str());
            return std::nullopt;
        }
        return candidate;
    }
    return std::nullopt;
}

enum class Moved
{
    YES,
    NO,
    OTHER_MOUNT  // the trash is on another mount of the file's device
};

// Moves the file into trash, whose info file records recordedPath.
Moved MoveInto(const std::string &trash, const std::string &path, const std::string &recordedPath)
{
    if (trash.empty() || !MakeFolder(trash) || !MakeFolder(trash + "/files") || !MakeFolder(trash + "/info"))
        return Moved::NO;
    const std::optional<std::string> name = ReserveName(trash, NameOfPath(path), InfoText(recordedPath));
    if (!name)
        return Moved::NO;
    if (::rename(path.c_str(), (trash + "/files/" + *name).c_str()) == 0)
        return Moved::YES;
    const bool otherMount = errno == EXDEV;
    ::unlink((trash + "/info/" + *name + std::string(InfoSuffix)).c_str());
    return otherMount ? Moved::OTHER_MOUNT : Moved::NO;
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
    const std::optional<Place> place = PlaceOf(trash);
    if (!place || place->Device != device)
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
    if (const std::optional<std::string> home = HomeTrashOn(info.st_dev)) {
        const Moved moved = MoveInto(*home, full, full);
        if (moved != Moved::OTHER_MOUNT)
            return moved == Moved::YES;
    }

    // Another mount: its own trash at its top, recording the path from there.
    const std::optional<Place> place = PlaceOf(full);
    if (!place)
        return false;
    const std::string top = MountTop(full, *place);
    const std::string relative = full.substr(top == "/" ? 1 : top.size() + 1);
    const std::string uid = std::to_string(::getuid());
    const std::string prefix = top == "/" ? "" : top;
    const std::string shared = prefix + "/.Trash";
    if (SharedTrashUsable(shared) && MoveInto(shared + "/" + uid, full, relative) == Moved::YES)
        return true;
    return MoveInto(prefix + "/.Trash-" + uid, full, relative) == Moved::YES;
}
