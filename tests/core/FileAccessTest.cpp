#include "zul/core/FileAccess.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(PathParts, FolderAndNameSplitAtTheLastSlash)
{
    struct Case
    {
        std::string path, folder, name;
    } cases[] = {
        {"/a/b", "/a", "b"},
        {"/b", "/", "b"},
        {"b", ".", "b"},
        {"", ".", ""},
        {"/", "/", ""},
        {"a/b/", "a/b", ""},
        {"a//b", "a/", "b"},
        {"smb://srv/share/f", "smb://srv/share", "f"},
    };
    for (const Case &c : cases)
    {
        EXPECT_EQ(FolderOfPath(c.path), c.folder) << c.path;
        EXPECT_EQ(NameOfPath(c.path), c.name) << c.path;
    }
}

}  // namespace
