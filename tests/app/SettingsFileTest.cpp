/*
 * Checks where the settings file is placed and how it is saved and loaded, on real files in a
 * temporary folder of each test's own. Stores are written with SaveSettings and read into a second
 * store with LoadSettings, so a value counts as saved only when it comes back from the disk. The
 * failure cases check that the store in memory and the files already there stay as they were.
 */
#include "app/SettingsFile.h"

#include "zul/core/GFile.h"
#include "zul/core/ObjProperties.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class SettingsFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process id and the test's name keep test programs that run side by side out of each
        // other's folders.
        folder_ = fs::temp_directory_path() /
                  ("tarvel-settings-" + std::to_string(getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a broken-off run with the same process id may have left.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Sorted, as directory_iterator gives the names in no fixed order.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
};

TEST_F(SettingsFileTest, LivesBesideTheExecutableWhenThatFolderIsWritable)
{
    EXPECT_EQ(ChooseSettingsFilePath(folder_.string(), "/home/u/.config"),
              (folder_ / "tarvel.r").string());
    // A closing slash on the folder must not lead to a doubled one in the path.
    EXPECT_EQ(ChooseSettingsFilePath(folder_.string() + "/", "/home/u/.config"),
              (folder_ / "tarvel.r").string());
}

TEST_F(SettingsFileTest, FallsBackToTheConfigFolderWhenTheExecutableFolderCannotBeWritten)
{
    EXPECT_EQ(ChooseSettingsFilePath((folder_ / "missing").string(), "/home/u/.config"),
              "/home/u/.config/tarvel/tarvel.r");
    // An empty executable folder counts as one that can't be written.
    EXPECT_EQ(ChooseSettingsFilePath("", "/home/u/.config/"), "/home/u/.config/tarvel/tarvel.r");
    if (geteuid() != 0) {  // root may write anywhere
        fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(ChooseSettingsFilePath(folder_.string(), "/c"), "/c/tarvel/tarvel.r");
        // Write permission comes back before TearDown, which could not empty the folder without
        // it.
        fs::permissions(folder_, fs::perms::owner_all);
    }
}

TEST_F(SettingsFileTest, RoundTripsTheStoreAndCreatesTheConfigFolder)
{
    ObjProperties written;
    written.Set("x", -5);
    written.Set("ThumbView_DefDir", std::string("/home/u/Pictures"));
    // Neither "config" nor "tarvel" exists yet, so saving has to make both levels.
    std::string path = (folder_ / "config" / "tarvel" / "tarvel.r").string();
    ASSERT_TRUE(SaveSettings(path, written));

    ObjProperties read;
    ASSERT_TRUE(LoadSettings(path, read));
    int x = 0;
    std::string folder;
    EXPECT_TRUE(read.Get("x", x));
    EXPECT_EQ(x, -5);
    EXPECT_TRUE(read.Get("ThumbView_DefDir", folder));
    EXPECT_EQ(folder, "/home/u/Pictures");
}

TEST_F(SettingsFileTest, MissingOrDamagedFilesLeaveTheStoreAlone)
{
    ObjProperties store;
    store.Set("Zoom", 4);
    EXPECT_FALSE(LoadSettings((folder_ / "absent.r").string(), store));

    for (const std::string &bytes : {std::string(), std::string("ZPRP"), std::string("garbage!!")}) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before LoadSettings opens it.
        std::ofstream((folder_ / "bad.r").string(), std::ios::binary) << bytes;
        EXPECT_FALSE(LoadSettings((folder_ / "bad.r").string(), store)) << bytes;
    }
    int zoom = 0;
    EXPECT_TRUE(store.Get("Zoom", zoom));
    EXPECT_EQ(zoom, 4);
    // The count shows that a failed load added nothing, beside leaving Zoom at 4.
    EXPECT_EQ(store.Count(), 1);
}

TEST_F(SettingsFileTest, ReplacingKeepsPermissionsAndLeavesNoTemporaryFile)
{
    std::string path = (folder_ / "tarvel.r").string();
    ObjProperties store;
    store.Set("Grid", 1);
    ASSERT_TRUE(SaveSettings(path, store));
    // Owner-only access differs from what a new file gets under a usual umask, so a replacement
    // made with default permissions would be noticed.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);

    store.Set("Grid", 0);
    ASSERT_TRUE(SaveSettings(path, store));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"tarvel.r"});
    ObjProperties read;
    int grid = -1;
    ASSERT_TRUE(LoadSettings(path, read));
    EXPECT_TRUE(read.Get("Grid", grid));
    EXPECT_EQ(grid, 0);
}

TEST_F(SettingsFileTest, FailedWriteLeavesWhatWasThereAndNoTemporaryFile)
{
    // A folder where the file should be: the final rename cannot replace it.
    fs::create_directories(folder_ / "tarvel.r" / "inside");
    ObjProperties store;
    store.Set("x", 1);
    EXPECT_FALSE(SaveSettings((folder_ / "tarvel.r").string(), store));
    EXPECT_TRUE(fs::is_directory(folder_ / "tarvel.r" / "inside"));
    // Only the folder's own name may be left, so the temporary file must be removed on failure
    // too.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"tarvel.r"});

    // A folder that cannot be made: the parent is a file.
    std::ofstream((folder_ / "plain").string()) << "x";
    // "plain" is a file, so no folder can be made at that path and saving must report false.
    EXPECT_FALSE(SaveSettings((folder_ / "plain" / "tarvel.r").string(), store));
}

}  // namespace
