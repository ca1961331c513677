/*
 * Tests a search that walks a folder tree and appends the paths of files matching any of several
 * masks to a list. The fixture's tree has nested folders, names in mixed case and links to a file,
 * to folders and to nothing. Most checks compare complete lists, so a wrong order or a file
 * reported twice fails as well as a wrong file.
 */
#include "zul/core/ZulFileSearch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "core/TempDir.h"
#include "core/Unprivileged.h"

namespace
{

using Files = std::vector<std::string>;

class FileSearchTest : public testing::Test
{
protected:
    // Makes eight plain files, the number that "*.*" must find. In src, b.CPP is written before
    // a.cpp, so the expected order is not the order of creation.
    void SetUp() override
    {
        dir.Write("main.cpp");
        dir.Write("main.h");
        dir.Write("notes.txt");
        dir.Write("Makefile");
        dir.Write("src/b.CPP");
        dir.Write("src/a.cpp");
        dir.Write("src/deep/er/z.h");
        dir.Write("zz/last.cpp");
        std::filesystem::create_directory_symlink(dir / "src", dir / "srclink");
        // This link leads back to the top, so a search that followed folder links would enter src
        // again and again.
        std::filesystem::create_directory_symlink(dir.Path(), dir / "src/loop");
        std::filesystem::create_symlink(dir / "main.cpp", dir / "filelink.cpp");
        std::filesystem::create_symlink(dir / "gone", dir / "dangling.cpp");
    }

    Files Search(const Files &masks)
    {
        Files found;
        // Finding nothing still counts as success; the result tells whether the start folder could
        // be searched.
        EXPECT_TRUE(ZulRecursiveFileSearch(dir.Path(), masks, found));
        return found;
    }

    TempDir dir;
};

TEST_F(FileSearchTest, SeveralMasksFindFilesInAllSubFoldersInOrder)
{
    // Results follow the names and not the masks: z.h, found by the second mask, stands between
    // files found by the first.
    Files expected = {dir / "main.cpp", dir / "main.h", dir / "src/a.cpp", dir / "src/b.CPP",
                      dir / "src/deep/er/z.h", dir / "zz/last.cpp"};
    EXPECT_EQ(Search({"*.cpp", "*.h"}), expected) << "links to files and folders are not taken";
    EXPECT_EQ(Search({"*.H", "*.Cpp"}), expected) << "the order of masks does not matter";
}

TEST_F(FileSearchTest, MaskEdges)
{
    EXPECT_EQ(Search({"*.*"}).size(), 8u) << "every name, Makefile too";
    EXPECT_EQ(Search({"Makefile"}), Files{dir / "Makefile"});
    // A mask is compared with the file's name and not its path, so "?.cpp" finds files inside src.
    // The extra parentheses keep the macro from splitting its arguments at the comma in the
    // braces.
    EXPECT_EQ(Search({"?.cpp"}), (Files{dir / "src/a.cpp", dir / "src/b.CPP"}));
    // An empty list of masks selects nothing, not everything.
    EXPECT_TRUE(Search({}).empty());
    EXPECT_TRUE(Search({"*.none"}).empty());
}

TEST_F(FileSearchTest, LinkedFilesAddLinksToFilesButNoFolders)
{
    Files found;
    EXPECT_TRUE(ZulRecursiveFileSearch(dir.Path(), {"*.cpp"}, found, true));
    // The linked file is listed under the link's own path, next to its target main.cpp. Files in
    // src appear once, although srclink leads there too.
    Files expected = {dir / "filelink.cpp", dir / "main.cpp", dir / "src/a.cpp", dir / "src/b.CPP",
                      dir / "zz/last.cpp"};
    EXPECT_EQ(found, expected) << "no dangling link, nothing through a folder link";
}

TEST_F(FileSearchTest, AppendsToTheGivenList)
{
    Files found{"kept"};
    EXPECT_TRUE(ZulRecursiveFileSearch(dir / "zz", {"*"}, found));
    EXPECT_EQ(found, (Files{"kept", dir / "zz/last.cpp"}));
}

TEST_F(FileSearchTest, MissingFolderFails)
{
    Files found;
    // Unlike a search without matches, a start folder that does not exist or is empty text gives
    // false.
    EXPECT_FALSE(ZulRecursiveFileSearch(dir / "none", {"*"}, found));
    EXPECT_FALSE(ZulRecursiveFileSearch("", {"*"}, found));
    EXPECT_TRUE(found.empty());
}

TEST_F(FileSearchTest, UnreadableFoldersArePassedOver)
{
    ::chmod(dir.Path().c_str(), 0755);
    // A locked folder below the start is skipped and the search still succeeds. The top folder is
    // opened to 0755 beforehand, so that the ordinary user can enter the start folder at all.
    dir.Write("secret/hidden.cpp");
    ::chmod((dir / "secret").c_str(), 0);
    std::string top = dir.Path();
    std::string visible = dir / "zz/last.cpp";
    std::string hidden = dir / "secret/hidden.cpp";
    EXPECT_TRUE(AsUnprivileged([&] {
        Files found;
        bool ok = ZulRecursiveFileSearch(top, {"*.cpp"}, found);
        bool sawVisible = std::find(found.begin(), found.end(), visible) != found.end();
        bool sawHidden = std::find(found.begin(), found.end(), hidden) != found.end();
        return ok && sawVisible && !sawHidden;
    }));
}

TEST(FileSearch, DeepTreesAreWalkedToTheBottom)
{
    TempDir dir;
    std::string path;
    // The 300 levels make a relative path of 600 characters, deep enough to strain the walk yet
    // well below Linux's path limit of 4096.
    for (int i = 0; i < 300; i++)
        path += "d/";
    dir.Write(path + "bottom.txt");
    Files found;
    ASSERT_TRUE(ZulRecursiveFileSearch(dir.Path(), {"*.txt"}, found));
    EXPECT_EQ(found, Files{dir / (path + "bottom.txt")});
}

}  // namespace
