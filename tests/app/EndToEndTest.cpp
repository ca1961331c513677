// The built program on a real X server: it starts, shows its window where the
// settings file says, quits through the menu's Exit and through a close
// request, and leaves the settings file holding what the window had.
#include "app/ChildProcess.h"
#include "app/XWindowProbe.h"
#include "app/StoredValues.h"
#include "app/XvfbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int StartTimeoutMs = 30000;  // a sanitiser build starts slowly

class EndToEndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (xvfb_.Display().empty())
            GTEST_SKIP() << "Xvfb could not be started";
        folder_ = fs::temp_directory_path() /
                  ("tarvel-e2e-" + std::to_string(getpid()) + "-" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // The settings file lives beside the executable, so each test runs its own copy.
        fs::copy_file(TARVEL_PROGRAM, folder_ / "tarvel");
    }

    void TearDown() override
    {
        program_.Stop();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string SettingsPath() const { return (folder_ / "tarvel.r").string(); }

    // Starts the program and waits for its main window.
    unsigned long StartProgram()
    {
        EXPECT_TRUE(program_.Start({(folder_ / "tarvel").string()},
                                   {"DISPLAY=" + xvfb_.Display(), "QT_QPA_PLATFORM=xcb"},
                                   (folder_ / "output.txt").string()));
        return probe_.WaitForWindow("Tarvel", StartTimeoutMs);
    }

    void XdoTool(const std::vector<std::string> &arguments)
    {
        std::vector<std::string> command{"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        ChildProcess tool;
        ASSERT_TRUE(tool.Start(command, {"DISPLAY=" + xvfb_.Display()}));
        ASSERT_EQ(tool.Wait(10000), 0);
    }

    // Opens the File menu with its mnemonic and chooses E&xit, as a user would.
    void ChooseExitFromMenu(unsigned long window)
    {
        XdoTool({"windowfocus", "--sync", std::to_string(window)});
        XdoTool({"key", "--delay", "100", "alt+f"});
        XdoTool({"sleep", "0.5", "key", "x"});
    }

    XvfbServer xvfb_;
    XWindowProbe probe_{xvfb_.Display()};
    ChildProcess program_;
    fs::path folder_;
};

TEST_F(EndToEndTest, ShowsWindowAtStoredPositionAndExitFromMenuStoresIt)
{
    ASSERT_TRUE(StoreValues(SettingsPath(), {{"x", 10}, {"y", 20}, {"cx", 300}, {"cy", 250}, {"DefTab", 2}}));
    unsigned long window = StartProgram();
    ASSERT_NE(window, 0u) << "no window titled Tarvel";
    EXPECT_EQ(probe_.Geometry(window), (XWindowGeometry{10, 20, 300, 250}));

    ChooseExitFromMenu(window);
    ASSERT_EQ(program_.Wait(StartTimeoutMs), 0);

    Values expected{{"x", 10}, {"y", 20}, {"cx", 300}, {"cy", 250}, {"DefTab", 2}, {"Zoom", 8}};
    EXPECT_EQ(StoredValues(SettingsPath(), expected), expected);
}

TEST_F(EndToEndTest, FirstStartThenCloseRequestStoresWhereTheWindowWasMoved)
{
    unsigned long window = StartProgram();
    ASSERT_NE(window, 0u) << "no window titled Tarvel";
    EXPECT_EQ(probe_.Geometry(window), (XWindowGeometry{200, 200, 400, 400}));

    XdoTool({"windowmove", "--sync", std::to_string(window), "50", "60"});
    XdoTool({"windowsize", "--sync", std::to_string(window), "520", "480"});
    ASSERT_TRUE(probe_.RequestClose(window));
    ASSERT_EQ(program_.Wait(StartTimeoutMs), 0);

    Values expected{{"x", 50}, {"y", 60}, {"cx", 520}, {"cy", 480}, {"DefTab", 0}, {"Zoom", 8}};
    EXPECT_EQ(StoredValues(SettingsPath(), expected), expected);
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(folder_))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"output.txt", "tarvel", "tarvel.r"}))
        << "no temporary file is left behind";
}

}  // namespace
