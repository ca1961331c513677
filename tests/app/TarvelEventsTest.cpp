// What reaches the main window from outside: menu commands that leave the
// window, files dropped or named on the command line, worker messages.
#include "app/TarvelFixture.h"

#include "zul/core/GThread.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GList.h"
#include "zul/gui/GMenu.h"
#include "zul/gui/GMenuItem.h"
#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <fstream>

namespace fs = std::filesystem;

namespace {

using TarvelEventsTest = TarvelFixture;

// The stored file holds no Zoom or DefTab, so the 6 and 5 read back at the end must have been
// written on the way out.
TEST_F(TarvelEventsTest, ExitFromTheMenuDestroysTheWindowAndWritesTheSettings)
{
    StoreSettings({{"x", 30}, {"y", 40}, {"cx", 350}, {"cy", 260}});
    Tarvel *window = Open();
    window->Tabs->Value(5);
    window->OnCommand(202, 0, nullptr);  // 6x
    GMenuItem *exit = window->Menu->FindItem(105);
    ASSERT_NE(exit, nullptr);

    // Chosen as the user would, inside the message loop, which must then end.
    bool loopEnded = true;
    // A zero timer queued before Run fires once the loop is turning, so the exit is handled inside
    // it.
    QTimer::singleShot(0, [exit] { exit->Handle()->trigger(); });
    // If the exit does not end the loop, this quits it after 10 seconds, and the test fails
    // through loopEnded instead of hanging.
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [&loopEnded] {
        loopEnded = false;
        QCoreApplication::quit();
    });
    failsafe.start(10000);
    GApp::TheApp->Run(true);
    // The window is already gone here; a pointer left set would make TearDown close it a second
    // time.
    window_ = nullptr;
    EXPECT_TRUE(loopEnded);
    EXPECT_EQ(GApp::TheApp->AppWindow(), nullptr);

    Values expected{{"x", 30}, {"cy", 260}, {"Zoom", 6}, {"DefTab", 5}};
    EXPECT_EQ(StoredSettings(expected), expected);
}

// The command is expected to stay inside the box's own event loop, so the poll timer is started
// first: it fires in that loop, copies title and text, and accepts the box to let OnCommand
// return.
TEST_F(TarvelEventsTest, AboutBoxShowsNameVersionAndBuild)
{
    Tarvel *window = Open();
    std::string title, text;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible()) {
                title = box->windowTitle().toStdString();
                text = box->text().toStdString();
                box->accept();
            }
        }
    });
    poll.start(20);
    window->OnCommand(901, 0, nullptr);
    poll.stop();
    EXPECT_EQ(title, "About");
    // Cut at the first line break; rfind from position 0 tests for a prefix, so whatever follows
    // the parenthesis is left open.
    EXPECT_EQ(text.substr(0, text.find('\n')).rfind("Tarvel, v1.50 (", 0), 0u) << text;
    EXPECT_NE(text.find("\nBuilt: "), std::string::npos) << text;
}

// Records where dropped names went instead of examining or opening them.
class RoutingTarvel : public Tarvel
{
public:
    using Tarvel::Tarvel;
    void ExamineFile(const std::string &name) override { Examined.push_back(name); }
    void ShowFolder(const std::string &folder) override { Folders.push_back(folder); }
    std::vector<std::string> Examined, Folders;
};

// What a name is decides where it goes, not the dots in it.
TEST_F(TarvelEventsTest, DroppedFoldersGoToThumbsAndEverythingElseToTheInspector)
{
    const std::string folder = folder_ / "j.doe" / "Pictures", dotted = folder_ / "photos-2024.05",
                      link = folder_ / "to.folder", gif = folder_ / "a.gif", readme = folder_ / "README",
                      missing = folder_ / "missing";
    fs::create_directories(folder);
    fs::create_directory(dotted);
    fs::create_directory_symlink(dotted, link);
    std::ofstream(gif) << "GIF89a";
    std::ofstream(readme) << "text";
    struct DropCase
    {
        std::vector<std::string> dropped;
        std::vector<std::string> examined, folders;
    };
    // Each row gives the names dropped and what the two recorders must then hold. A link to a
    // folder counts as a folder and is passed on unresolved, a missing name goes to the inspector,
    // and an empty drop does nothing.
    const DropCase cases[] = {
        {{folder}, {}, {folder}},
        {{dotted}, {}, {dotted}},
        {{link}, {}, {link}},
        {{readme}, {readme}, {}},
        {{missing}, {missing}, {}},
        {{gif, folder}, {gif}, {}},  // the first name only
        {{folder, gif}, {}, {folder}},
        {{}, {}, {}},
    };
    auto *window = new RoutingTarvel(SettingsPath());
    window_ = window;
    for (const DropCase &c : cases) {
        window->Examined.clear();
        window->Folders.clear();
        window->OnFilesDropped(c.dropped);
        EXPECT_EQ(window->Examined, c.examined);
        EXPECT_EQ(window->Folders, c.folders);
    }
}

// Names relative to the current folder must arrive as full paths, so the working folder is
// switched to the test's folder around the two calls and put back before the checks.
TEST_F(TarvelEventsTest, CommandLineFilesReachTheWindowAsDroppedFiles)
{
    auto *window = new RoutingTarvel(SettingsPath());
    window_ = window;
    std::ofstream((folder_ / "picture.gif").string()) << "GIF89a";
    fs::create_directory(folder_ / "photos-2024.05");
    fs::path previous = fs::current_path();
    fs::current_path(folder_);
    GApp::TheApp->OnCmdLine({"picture.gif", "no-such-file.gif"});
    GApp::TheApp->OnCmdLine({"photos-2024.05"});
    fs::current_path(previous);
    EXPECT_EQ(window->Examined, std::vector<std::string>{(folder_ / "picture.gif").string()});
    EXPECT_EQ(window->Folders, std::vector<std::string>{(folder_ / "photos-2024.05").string()});
}

TEST_F(TarvelEventsTest, ExamineSelectsPageView)
{
    Tarvel *window = Open();
    // The name need not exist: a name that is no folder goes to the inspector, which brings its
    // page forward.
    window->OnFilesDropped({"/tmp/x.gif"});
    EXPECT_EQ(window->Tabs->Value(), PAGE_VIEW);
}

// Sends the status text from its own thread and waits for it to be shown, as
// the file search does.
class StatusSender : public GThread
{
public:
    StatusSender(Tarvel *window, std::string text) : window_(window), text_(std::move(text)) {}
    // Terminate runs while window_ and text_ still exist, before the base class is destroyed.
    ~StatusSender() override { Terminate(); }

protected:
    int Main() override
    {
        window_->SendEvent(GMessage(M_SEARCH_STATUS, 0, text_));
        return 0;
    }

private:
    Tarvel *window_;
    std::string text_;
};

TEST_F(TarvelEventsTest, SearchStatusFromAWorkerThreadIsShown)
{
    Tarvel *window = Open();
    window->Tabs->Value(PAGE_FILE_SEARCH);
    StatusSender sender(window, "12 files, 3 folders");
    ASSERT_TRUE(sender.Run(true));
    // SendEvent waits for the window's thread, so this thread must keep handling events until the
    // worker is through; 500 rounds of 2 ms allow it at least a second.
    for (int i = 0; i < 500 && !sender.IsExited(); ++i) {
        GApp::TheApp->Run(false);
        usleep(2000);
    }
    ASSERT_TRUE(sender.IsExited());
    EXPECT_EQ(window->Search->Status->Name(), "12 files, 3 folders");
}

// The list must grow by just what the window gains, 700 - 400 = 300 across and 600 - 400 = 200
// down, and still end inside its page.
TEST_F(TarvelEventsTest, ResultListStretchesWithTheWindow)
{
    StoreSettings({{"x", 0}, {"y", 0}, {"cx", 400}, {"cy", 400}});
    Tarvel *window = Open();
    window->Tabs->Value(PAGE_FILE_SEARCH);
    ProcessEvents();
    ASSERT_NE(window->Search->Results, nullptr);
    GRegion small = window->Search->Results->GetPos();

    window->SetPos(GRegion(0, 0, 700, 600));
    ProcessEvents();
    GRegion large = window->Search->Results->GetPos();
    EXPECT_EQ(large.X() - small.X(), 300);
    EXPECT_EQ(large.Y() - small.Y(), 200);
    GRegion page = window->Search->Page->GetPos();
    EXPECT_LE(large.x2, page.X() - 1);
    EXPECT_LE(large.y2, page.Y() - 1);
}

}  // namespace
