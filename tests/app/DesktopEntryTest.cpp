// The desktop entry of the build starts the program that was built, with the icon it ships.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

std::map<std::string, std::string> EntryKeys(const std::string &path)
{
    std::map<std::string, std::string> keys;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (auto eq = line.find('='); eq != std::string::npos && line[0] != '#')
            keys[line.substr(0, eq)] = line.substr(eq + 1);
    return keys;
}

TEST(DesktopEntryTest, BuildEntryLaunchesTheBuiltProgramWithItsIcon)
{
    auto keys = EntryKeys(TARVEL_DESKTOP_ENTRY);
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Tarvel");
    EXPECT_EQ(keys["Exec"], std::string(TARVEL_PROGRAM) + " %F");  // dropped files on the launcher
    EXPECT_EQ(keys["TryExec"], TARVEL_PROGRAM);
    EXPECT_TRUE(std::filesystem::exists(keys["Icon"])) << keys["Icon"];
}

}  // namespace
