/*
 * Turns the text of a mount table into a list of drives, one for each mount point. ParseMountTable
 * takes the text line by line, Fields splits a line at blanks, Unescape restores the names, and
 * DriveTypeOf looks the file system up in the fixed lists below. Lines that are too short or have
 * no absolute path are skipped without an error.
 */
#include "zul/core/MountTable.h"

#include <algorithm>
#include <array>
#include <map>

namespace
{

using namespace std::string_view_literals;

constexpr std::array kNetwork = {
    "nfs"sv,   "nfs4"sv,       "cifs"sv,        "smb3"sv,      "smbfs"sv,          "ncpfs"sv,
    "afs"sv,   "ceph"sv,       "coda"sv,        "davfs"sv,     "fuse.sshfs"sv,     "fuse.rclone"sv,
    "fuse.s3fs"sv, "fuse.glusterfs"sv, "glusterfs"sv, "lustre"sv, "fuse.curlftpfs"sv,
};

constexpr std::array kPseudo = {
    "proc"sv,    "sysfs"sv,      "devtmpfs"sv,   "devpts"sv,     "tmpfs"sv,     "ramfs"sv,
    "cgroup"sv,  "cgroup2"sv,    "securityfs"sv, "pstore"sv,     "efivarfs"sv,  "bpf"sv,
    "debugfs"sv, "tracefs"sv,    "configfs"sv,   "fusectl"sv,    "mqueue"sv,    "hugetlbfs"sv,
    "autofs"sv,  "binfmt_misc"sv, "rpc_pipefs"sv, "nsfs"sv,      "selinuxfs"sv, "fuse.gvfsd-fuse"sv,
    "fuse.portal"sv, "fuse.lxcfs"sv, "none"sv,
};

constexpr std::array kOptical = {"iso9660"sv, "udf"sv};

// Compares whole names, so a FUSE file system matches only with its subtype, as in fuse.sshfs.
template <typename List> bool Contains(const List &list, std::string_view name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The table writes space, tab, newline and backslash in names as \ooo.
std::string Unescape(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); i++)
    {
        auto octal = [&](std::size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
        // \040 gives 0 * 64 + 4 * 8 + 0 = 32, a space. A backslash without three octal digits
        // after it is kept as it is. Decoded characters are not scanned again, so \134040 becomes
        // a backslash followed by 040.
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3))
        {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        }
        else
        {
            out += field[i];
        }
    }
    return out;
}

// The fields are views into line and stay valid only as long as its text does. A run of blanks
// counts as one separator.
std::vector<std::string_view> Fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size())
    {
        std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos)
            break;
        std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        fields.push_back(line.substr(start, end - start));
        at = end;
    }
    return fields;
}

}  // namespace

int DriveTypeOf(std::string_view fileSystem)
{
    if (Contains(kNetwork, fileSystem))
        return DRIVE_REMOTE;
    if (Contains(kPseudo, fileSystem))
        return DRIVE_UNKNOWN;
    if (Contains(kOptical, fileSystem))
        return DRIVE_CDROM;
    // A name in none of the lists, such as ext4, counts as a local drive.
    return DRIVE_FIXED;
}

std::vector<DriveInfo> ParseMountTable(std::string_view table)
{
    std::vector<DriveInfo> drives;
    std::map<std::string, std::size_t> places;
    while (!table.empty())
    {
        std::size_t end = std::min(table.find('\n'), table.size());
        std::vector<std::string_view> fields = Fields(table.substr(0, end));
        // The last line may lack its newline; the cap keeps the step within the text.
        table.remove_prefix(std::min(end + 1, table.size()));
        if (fields.size() < 3)
            continue;

        DriveInfo drive;
        // Unescaped only after the split, since a restored space would otherwise cut a name in
        // two.
        drive.Device = Unescape(fields[0]);
        drive.Path = Unescape(fields[1]);
        drive.FileSystem = std::string(fields[2]);
        drive.Type = DriveTypeOf(drive.FileSystem);
        if (drive.Path.empty() || drive.Path[0] != '/')
            continue;
        // emplace leaves an existing entry alone and returns it, so place is the index of the
        // first mount. For mounts on /, /mnt and / again, the third overwrites drives[0] and the
        // list keeps two entries.
        auto [place, fresh] = places.emplace(drive.Path, drives.size());
        if (fresh)
            drives.push_back(std::move(drive));
        else
            drives[place->second] = std::move(drive);
    }
    return drives;
}
