/*
 * Checks how a mount table in the text form of /proc/mounts becomes a list of drives. The table is
 * a string in the test, so the mounts of the machine it runs on play no part.
 */
#include "zul/core/MountTable.h"

#include <gtest/gtest.h>

namespace
{

TEST(MountTable, TypesFollowTheFileSystem)
{
    struct Case
    {
        const char *fileSystem;
        int type;
    };
    const Case cases[] = {
        {"ext4", DRIVE_FIXED},     {"btrfs", DRIVE_FIXED},    {"overlay", DRIVE_FIXED},  {"vfat", DRIVE_FIXED},
        {"nfs4", DRIVE_REMOTE},    {"cifs", DRIVE_REMOTE},    {"smb3", DRIVE_REMOTE},    {"fuse.sshfs", DRIVE_REMOTE},
        {"proc", DRIVE_UNKNOWN},   {"sysfs", DRIVE_UNKNOWN},  {"tmpfs", DRIVE_UNKNOWN},  {"devtmpfs", DRIVE_UNKNOWN},
        {"cgroup2", DRIVE_UNKNOWN}, {"iso9660", DRIVE_CDROM},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DriveTypeOf(c.fileSystem), c.type) << c.fileSystem;
}

TEST(MountTable, ParsesLinesWithEscapesAndRemounts)
{
    // Nine lines give five drives: the blank line, the "broken line" and the relative path are
    // dropped, and the two mounts on /mnt/over count once. The doubled backslashes leave octal
    // escapes for the parser to decode: \040 is a space, \011 a tab, \134 a backslash.
    const char *table =
        "/dev/sda1 / ext4 rw,relatime 0 0\n"
        "proc /proc proc rw,nosuid 0 0\n"
        "server:/export /mnt/my\\040share nfs4 rw 0 0\n"
        "\n"
        "broken line\n"
        "tmpfs /mnt/over tmpfs rw 0 0\n"
        "//host/share /mnt/tab\\011and\\134slash cifs rw 0 0\n"
        "/dev/sdb1 /mnt/over ext4 rw 0 0\n"  // mounted over the tmpfs
        "/dev/sdc1 relative ext4 rw 0 0";
    std::vector<DriveInfo> drives = ParseMountTable(table);
    ASSERT_EQ(drives.size(), 5u);
    EXPECT_EQ(drives[0].Path, "/");
    EXPECT_EQ(drives[0].Type, DRIVE_FIXED);
    EXPECT_EQ(drives[0].Device, "/dev/sda1");
    EXPECT_EQ(drives[1].Type, DRIVE_UNKNOWN);
    EXPECT_EQ(drives[2].Path, "/mnt/my share");
    EXPECT_EQ(drives[2].Type, DRIVE_REMOTE);
    // The later ext4 mount takes over the place of the tmpfs entry, ahead of the cifs share,
    // instead of being added at the end.
    EXPECT_EQ(drives[3].Path, "/mnt/over");
    EXPECT_EQ(drives[3].FileSystem, "ext4");
    EXPECT_EQ(drives[3].Type, DRIVE_FIXED);
    EXPECT_EQ(drives[4].Path, "/mnt/tab\tand\\slash");
}

}  // namespace
