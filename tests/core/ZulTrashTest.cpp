// Files moved to a freedesktop trash inside the test's own folder
// (XDG_DATA_HOME points there), and to the trash at the top of another mount.
#include "zul/core/ZulTrash.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>

#include "core/TempDir.h"

namespace {

namespace fs = std::filesystem;

class TrashTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const char *old = std::getenv("XDG_DATA_HOME");
        if (old)
            saved_ = old;
        hadValue_ = old != nullptr;
        ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
    }
    void TearDown() override
    {
        if (hadValue_)
            ::setenv("XDG_DATA_HOME", saved_.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
    std::string Trash() const { return dir_ / "data/Trash"; }

    TempDir dir_;
    std::string saved_;
    bool hadValue_ = false;
};

TEST_F(TrashTest, MovesTheFileAndRecordsWhereItCameFrom)
{
    const std::string file = dir_.Write("my photo%.jpg", "pixels");
    ASSERT_TRUE(MoveToTrash(file));

    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(TempDir::Contents(Trash() + "/files/my photo%.jpg"), "pixels");
    const std::string info = TempDir::Contents(Trash() + "/info/my photo%.jpg.trashinfo");
    std::string escaped = dir_.Path() + "/my%20photo%25.jpg";
    EXPECT_TRUE(std::regex_match(info, std::regex("\\[Trash Info\\]\nPath=" + escaped +
                                                  "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
        << info;
}

TEST_F(TrashTest, ANameAlreadyInTheTrashGetsANumber)
{
    ASSERT_TRUE(MoveToTrash(dir_.Write("a/x.png", "first")));
    ASSERT_TRUE(MoveToTrash(dir_.Write("b/x.png", "second")));
    EXPECT_EQ(TempDir::Contents(Trash() + "/files/x.png"), "first");
    EXPECT_EQ(TempDir::Contents(Trash() + "/files/x.png.2"), "second");
    EXPECT_TRUE(fs::exists(Trash() + "/info/x.png.2.trashinfo"));
}

// What a trash holds: the content of each file there by the path its info
// file records.
std::map<std::string, std::string> TrashedByPath(const std::string &trash)
{
    std::map<std::string, std::string> trashed;
    for (const auto &entry : fs::directory_iterator(trash + "/info")) {
        const std::string info = TempDir::Contents(entry.path());
        const std::size_t from = info.find("\nPath=") + 6;
        const std::string path = info.substr(from, info.find('\n', from) - from);
        trashed[path] = TempDir::Contents(trash + "/files/" + entry.path().stem().string());
    }
    return trashed;
}

std::string Repeat(const std::string &part, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

TEST_F(TrashTest, ANameTooLongToNameItsInfoFileIsCutInTheTrash)
{
    struct LongName
    {
        std::string name, recorded;  // recorded: as the info file escapes it
    };
    const LongName names[] = {
        {Repeat("n", 242) + ".png", Repeat("n", 242) + ".png"},  // 246 bytes: one too many with ".trashinfo"
        {Repeat("n", 251) + ".png", Repeat("n", 251) + ".png"},  // the longest a name can be
        {Repeat("\xc3\xa9", 121) + ".png", Repeat("%C3%A9", 121) + ".png"},  // cut between two-byte characters
    };
    for (std::size_t i = 0; i < std::size(names); ++i) {
        // The same name twice, from two folders.
        for (const char *folder : {"a", "b"}) {
            const std::string file = dir_.Write(folder + std::to_string(i) + "/" + names[i].name, folder);
            ASSERT_TRUE(MoveToTrash(file)) << names[i].name.size() << " bytes";
            EXPECT_FALSE(fs::exists(file));
        }
    }

    const std::map<std::string, std::string> trashed = TrashedByPath(Trash());
    EXPECT_EQ(trashed.size(), 2 * std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        for (const char *folder : {"a", "b"}) {
            const std::string recorded = dir_.Path() + "/" + folder + std::to_string(i) + "/" + names[i].recorded;
            EXPECT_EQ(trashed.count(recorded) ? trashed.at(recorded) : "(none)", folder) << recorded;
        }
    }
    for (const auto &entry : fs::directory_iterator(Trash() + "/files")) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name.ends_with(".png")) << name;
        EXPECT_EQ(name.find("\xc3~"), std::string::npos) << "a character cut in two: " << name;
    }
}

TEST_F(TrashTest, RefusesWhatItCannotMoveAndLeavesNoInfoBehind)
{
    EXPECT_FALSE(MoveToTrash(dir_ / "missing.png"));
    fs::create_directories(dir_ / "folder");
    EXPECT_FALSE(MoveToTrash(dir_ / "folder"));
    EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
    EXPECT_FALSE(MoveToTrash(""));
    EXPECT_TRUE(!fs::exists(Trash() + "/info") || fs::is_empty(Trash() + "/info"));
}

TEST_F(TrashTest, ATrashFolderAnotherUserMadeIsNotUsed)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "handing a folder to another user needs root";
    fs::create_directories(Trash());
    fs::permissions(Trash(), fs::perms::all);
    ASSERT_EQ(::chown(Trash().c_str(), 65534, 65534), 0);
    const std::string file = dir_.Write("secret.txt", "mine");

    EXPECT_FALSE(MoveToTrash(file));
    EXPECT_EQ(TempDir::Contents(file), "mine");
    EXPECT_FALSE(fs::exists(Trash() + "/files"));
}

// A bind mount shares its device with the mount of the user's trash, yet no
// file can be renamed from one mount to the other.
TEST_F(TrashTest, AFileOnABindMountGoesToTheTrashAtTheTopOfThatMount)
{
    fs::create_directories(dir_ / "shown");
    fs::create_directories(dir_ / "mount");
    if (::mount((dir_ / "shown").c_str(), (dir_ / "mount").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount (it needs root): " << std::strerror(errno);
    struct Unmount
    {
        std::string at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{dir_ / "mount"};
    const std::string file = dir_.Write("mount/bound.txt", "data");

    ASSERT_TRUE(MoveToTrash(file));
    EXPECT_FALSE(fs::exists(file));
    const std::string top = dir_ / ("mount/.Trash-" + std::to_string(::getuid()));
    EXPECT_EQ(TempDir::Contents(top + "/files/bound.txt"), "data");
    const std::string info = TempDir::Contents(top + "/info/bound.txt.trashinfo");
    EXPECT_NE(info.find("\nPath=bound.txt\n"), std::string::npos) << info;
    EXPECT_TRUE(fs::is_empty(Trash() + "/info")) << "the user's trash keeps no info of a file it could not take";
}

// A tmpfs of the test's own: a second file system whose trash no other test
// shares, so tests running side by side never empty each other's trash.
class OtherMountTrashTest : public TrashTest
{
protected:
    void SetUp() override
    {
        TrashTest::SetUp();
        fs::create_directories(other_);
        if (::mount("tarvel-trash-test", other_.c_str(), "tmpfs", 0, "size=1m") != 0)
            GTEST_SKIP() << "no tmpfs mount (it needs root): " << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override
    {
        if (mounted_)
            ::umount2(other_.c_str(), MNT_DETACH);
        TrashTest::TearDown();
    }
    std::string Top() const { return other_ + "/.Trash-" + std::to_string(::getuid()); }

    const std::string other_ = dir_ / "other";
    bool mounted_ = false;
};

TEST_F(OtherMountTrashTest, AFileOnAnotherMountGoesToTheTrashAtItsTop)
{
    const std::string file = other_ + "/shot.png";
    { std::ofstream(file) << "data"; }

    EXPECT_TRUE(MoveToTrash(file));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(TempDir::Contents(Top() + "/files/shot.png"), "data");
    const std::string info = TempDir::Contents(Top() + "/info/shot.png.trashinfo");
    EXPECT_NE(info.find("\nPath=shot.png\n"), std::string::npos) << "paths there are relative to the top";
}

TEST_F(OtherMountTrashTest, AFolderReachedThroughALinkUsesTheTrashOfItsRealMount)
{
    fs::create_directory(other_ + "/folder");
    fs::create_directory_symlink(other_ + "/folder", dir_ / "link");
    { std::ofstream(dir_ / "link/x.png") << "data"; }

    EXPECT_TRUE(MoveToTrash(dir_ / "link/x.png"));
    EXPECT_FALSE(fs::exists(other_ + "/folder/.Trash-" + std::to_string(::getuid())))
        << "a trash inside a folder is found by no file manager";
    EXPECT_EQ(TempDir::Contents(Top() + "/files/x.png"), "data");
    const std::string info = TempDir::Contents(Top() + "/info/x.png.trashinfo");
    EXPECT_NE(info.find("\nPath=folder/x.png\n"), std::string::npos) << info;
}

}  // namespace
