/*
 * Gives a test its own folder and runs one main window over a settings file in it. SetUp makes the
 * folder, Open creates the window and lets pending events run, and TearDown closes a window still
 * held before deleting the folder, since closing writes the settings file.
 */
#include "app/TarvelFixture.h"

#include "zul/gui/GApp.h"

#include <QPointer>
#include <QWidget>

#include <unistd.h>

namespace fs = std::filesystem;

void TarvelFixture::SetUp()
{
    // Process id and test name keep parallel runs apart.
    folder_ = fs::temp_directory_path() /
              ("tarvel-window-" + std::to_string(getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
}

void TarvelFixture::TearDown()
{
    if (window_)
        Close();
    fs::remove_all(folder_);
}

int TarvelFixture::InStore(const ObjProperties &store, const std::string &key)
{
    int value = Absent;
    store.Get(key, value);
    return value;
}

Tarvel *TarvelFixture::Open()
{
    window_ = new Tarvel(SettingsPath());
    ProcessEvents();
    return window_;
}

void TarvelFixture::Close()
{
    ASSERT_NE(window_, nullptr);
    QPointer<QWidget> handle = window_->Handle();
    ASSERT_TRUE(handle);
    handle->close();
    ProcessEvents();
    EXPECT_EQ(GApp::TheApp->AppWindow(), nullptr) << "closing must delete the window";
    window_ = nullptr;
}

void TarvelFixture::ProcessEvents()
{
    for (int i = 0; i < 3; ++i)
        GApp::TheApp->Run(false);
}
