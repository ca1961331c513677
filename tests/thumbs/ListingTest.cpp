// The listing of a folder's images: links, FIFOs and devices among them, and
// several threads sharing the check of first bytes.
#include "thumbs/ThumbListing.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>
#include <vector>

#include "ThumbFiles.h"
#include "core/Unprivileged.h"

namespace {

namespace fs = std::filesystem;

// Runs a listing to its end: Check works through the files on this thread, WaitChecked waits for
// those that other threads have taken, and only then is Images asked for the result. The tests
// build folders of real images, impostors and special files and compare that list with the names
// they expect. By default nothing stops the check.
std::vector<std::string> Check(ThumbListing &listing, const std::function<bool()> &stop = [] { return false; })
{
    listing.Check(stop);
    listing.WaitChecked();
    return listing.Images();
}

using Listing = ThumbFolder;

TEST_F(Listing, LinksAreFollowedAndWhatCannotBeReadAtOnceIsLeftOut)
{
    ASSERT_TRUE(WriteImage(dir_ / "outside/real.png", 8, 8));
    ASSERT_TRUE(WriteImage(dir_ / "pics/in.png", 8, 8));
    // Opening a FIFO to read waits for a writer, and none ever comes: a check that opened one
    // would hang the test.
    ASSERT_EQ(::mkfifo((dir_ / "outside/fifo.png").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir_ / "pics/fifo.jpg").c_str(), 0600), 0);
    fs::create_directories(dir_ / "pics/folder.png");
    // Relative targets count from the folder of the link, so "../outside" is the sibling of pics.
    fs::create_symlink("../outside/real.png", dir_ / "pics/link-out.png");
    fs::create_symlink("../outside/fifo.png", dir_ / "pics/to-fifo.png");
    fs::create_symlink("../outside", dir_ / "pics/to-folder.png");
    fs::create_symlink("/dev/zero", dir_ / "pics/to-device.png");
    fs::create_symlink("nowhere.png", dir_ / "pics/dangling.png");
    ThumbListing listing(dir_ / "pics");
    // The link is listed under its own path in pics, not under that of its target.
    EXPECT_EQ(Check(listing), (std::vector<std::string>{dir_ / "pics/in.png", dir_ / "pics/link-out.png"}));
}

TEST_F(Listing, ThreadsSharingTheCheckKeepTheOrder)
{
    ASSERT_TRUE(WriteImage(dir_ / "one.png", 4, 4));
    fs::create_directories(dir_ / "pics");
    std::vector<std::string> expected;
    char name[32];
    for (int i = 0; i < 700; ++i) {
        // Odd files start with a capital. Ignoring case, the order is that of the numbers; by
        // bytes every "Img" would come before the first "img".
        std::snprintf(name, sizeof name, i % 2 ? "pics/Img%04d.png" : "pics/img%04d.png", i);
        // 3, 10, 17 and so on: 100 of the 700 files are text and must be missing from the list.
        if (i % 7 == 3) {
            dir_.Write(name, "named like an image");
            continue;
        }
        fs::copy_file(dir_ / "one.png", dir_ / name);
        expected.push_back(dir_ / name);
    }
    ThumbListing listing(dir_ / "pics");
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&listing] { listing.Check([] { return false; }); });
    // This thread joins the three others in the work, and the list is compared only after their
    // batches are done too.
    EXPECT_EQ(Check(listing), expected);
    // The threads use listing, so they have to end before it is destroyed.
    for (std::thread &thread : threads)
        thread.join();
}

TEST_F(Listing, TheLeadingImagesAreKnownOnceTheFilesBeforeThemAreChecked)
{
    ASSERT_TRUE(WriteImage(dir_ / "one.png", 4, 4));
    fs::create_directories(dir_ / "pics");
    std::vector<std::string> images;
    char name[32];
    for (int i = 0; i < 200; ++i) {
        std::snprintf(name, sizeof name, "pics/%03d.png", i);
        if (i % 5 == 2) {
            dir_.Write(name, "named like an image");
            continue;
        }
        fs::copy_file(dir_ / "one.png", dir_ / name);
        images.push_back(dir_ / name);
    }
    const auto first = [&images](std::size_t count) {
        return std::vector<std::string>(images.begin(), images.begin() + std::ptrdiff_t(count));
    };
    ThumbListing listing(dir_ / "pics");
    // Nothing is checked yet, so the first image is not known; asking for none needs no check.
    EXPECT_FALSE(listing.Leading(1).has_value());
    EXPECT_EQ(listing.Leading(0), std::vector<std::string>());
    // A batch is 64 files. Of the files 0 to 63, the 13 numbered 2, 7, ... 62 are text, which
    // leaves 51 images.
    ASSERT_TRUE(listing.CheckBatch([] { return false; }));
    // The first batch holds 51 images.
    EXPECT_EQ(listing.Leading(10), first(10));
    EXPECT_EQ(listing.Leading(51), first(51));
    // The 52nd image is file 64, the first of the next batch: no value, rather than a shorter
    // list.
    EXPECT_FALSE(listing.Leading(52).has_value());
    EXPECT_EQ(Check(listing).size(), images.size());
    EXPECT_EQ(listing.Leading(100), first(100));
    EXPECT_EQ(listing.Leading(1000), images) << "all, when there are fewer";
    EXPECT_FALSE(listing.CheckBatch([] { return false; })) << "none left";
}

TEST_F(Listing, AStopPassesOverTheRestWithoutWaitingForIt)
{
    ASSERT_TRUE(WriteImage(dir_ / "one.png", 4, 4));
    fs::create_directories(dir_ / "pics");
    for (int i = 0; i < 300; ++i)
        fs::copy_file(dir_ / "one.png", dir_ / ("pics/" + std::to_string(i) + ".png"));
    ThumbListing listing(dir_ / "pics");
    int asked = 0;
    // The first ten questions get "go on" and all later ones "stop", so at most ten files can be
    // found to be images. WaitChecked must still return, with the rest passed over.
    EXPECT_LE(Check(listing, [&asked] { return ++asked > 10; }).size(), 10u);
}

TEST_F(Listing, TheCheckLeavesAccessTimesAloneAndStillReadsOtherOwnersFiles)
{
    ASSERT_TRUE(WriteImage(dir_ / "pics/a.png", 4, 4));
    ASSERT_TRUE(WriteImage(dir_ / "pics/b.png", 4, 4));
    // An access time older than the last write is one that even a relatime mount would renew on a
    // read, so an unchanged time means something.
    const timespec times[2] = {{1000000, 0}, {0, UTIME_OMIT}};  // read long before it was written
    for (const char *name : {"pics/a.png", "pics/b.png"})
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir_ / name).c_str(), times, 0), 0);
    const std::vector<std::string> expected{dir_ / "pics/a.png", dir_ / "pics/b.png"};
    ThumbListing listing(dir_ / "pics");
    EXPECT_EQ(Check(listing), expected);
    struct stat info{};
    ASSERT_EQ(::stat((dir_ / "pics/a.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_atim.tv_sec, 1000000);
    // The owner alone may keep the time: anyone else still gets the list.
    fs::permissions(dir_.Path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    // The listing is made anew inside the call, so that the files are opened as the other user.
    EXPECT_TRUE(AsUnprivileged([&] {
        ThumbListing theirs(dir_ / "pics");
        return Check(theirs) == expected;
    }));
}

}  // namespace
