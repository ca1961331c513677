/*
 * Checks the shared device object that lists drives, deletes files and hands out directory
 * listings. The drive test runs against the real mount table, so it asserts just what holds on an
 * ordinary Linux system, such as a mounted root. The other tests work inside a temporary folder.
 */
#include "zul/core/FileDevice.h"
#include "zul/core/VDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/TempDir.h"

namespace
{

TEST(FileDevice, DrivesComeFromTheMountTable)
{
    FileDevice *device = FileDevice::Instance();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device, FileDevice::Instance());
    ASSERT_GT(device->GetNumDrives(), 0);
    bool root = false;
    for (int i = 0; i < device->GetNumDrives(); i++)
    {
        auto drive = device->GetDriveInfo(i);
        ASSERT_TRUE(drive);
        if (drive->Path == "/")
            root = true;
        // Checked only where /proc is listed; being a kernel file system, it has no known drive
        // type.
        if (drive->Path == "/proc")
        {
            EXPECT_EQ(drive->Type, DRIVE_UNKNOWN);
        }
    }
    EXPECT_TRUE(root);
    EXPECT_TRUE(device->IsMountPoint("/"));
    EXPECT_FALSE(device->GetDriveInfo(-1));
    // Valid indexes run from 0 to the count minus one, so the count itself gives no drive.
    EXPECT_FALSE(device->GetDriveInfo(device->GetNumDrives()));
}

TEST(FileDevice, DeleteFileRemovesFilesOnly)
{
    TempDir dir;
    std::string file = dir.Write("gone.jpg", "x");
    std::filesystem::create_directory(dir / "folder");
    FileDevice *device = FileDevice::Instance();
    EXPECT_TRUE(device->DeleteFile(file));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(device->DeleteFile(file));
    EXPECT_FALSE(device->DeleteFile(dir / "folder"));
    EXPECT_TRUE(std::filesystem::exists(dir / "folder"));
    EXPECT_FALSE(device->DeleteFile(""));
}

TEST(FileDevice, GetDirGivesAFreshListing)
{
    TempDir dir;
    dir.Write("one");
    auto listing = FileDevice::Instance()->GetDir();
    ASSERT_TRUE(listing);
    // The pattern *.* also matches a name that has no dot.
    ASSERT_TRUE(listing->FirstEntry(dir / "*.*"));
    EXPECT_EQ(listing->EntryName(), "one");
}

}  // namespace
