// Page "Thumbs" in the main window: a dropped folder fills it, "Browse..."
// starts at and remembers "ThumbView_DefDir", and closing the window while a
// big image is being read leaves the loader to end on its own.
#include "app/TarvelFixture.h"

#include "thumbs/GThumbLoader.h"
#include "thumbs/GThumbView.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GScrollBar.h"
#include "zul/gui/GTabView.h"
#include "thumbs/UiWaits.h"
#include "gui/ChosenPath.h"

#include <algorithm>

#include <QApplication>
#include <QImage>
#include <QTest>


namespace fs = std::filesystem;

namespace {

// Loader threads fill the view's cells, so the helpers that count them take the view's shared
// lock. TearDown closes the window first and then waits for the last loader to end, so none is
// left running into the next test.
class ThumbsPageTest : public TarvelFixture
{
protected:
    void WritePicture(const fs::path &path, int w, int h)
    {
        fs::create_directories(path.parent_path());
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(qRgb(30, 120, 200));
        ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "PNG"));
    }
    int Shown(GThumbView *view)
    {
        std::lock_guard lock(view->Share()->Lock);
        return int(view->Thumbs.size());
    }
    // Cells whose picture is made.
    int Made(GThumbView *view)
    {
        std::lock_guard lock(view->Share()->Lock);
        return int(std::count_if(view->Thumbs.begin(), view->Thumbs.end(),
                                 [](const auto &thumb) { return thumb->State == ThumbState::MADE; }));
    }
    void TearDown() override
    {
        TarvelFixture::TearDown();
        EXPECT_TRUE(WaitUntil([] { return GThumbLoader::Alive() == 0; }));
    }
};

// The count is taken once Loader is null, when the folder's pictures are all in; before that it
// could still be short.
TEST_F(ThumbsPageTest, ADroppedFolderFillsPageThumbs)
{
    WritePicture(folder_ / "photos/one.png", 64, 48);
    WritePicture(folder_ / "photos/two.png", 48, 64);
    Tarvel *window = Open();
    window->OnFilesDropped({(folder_ / "photos").string()});
    EXPECT_EQ(window->Tabs->Value(), PAGE_THUMBS);
    ASSERT_NE(window->Thumbs->View, nullptr) << "made as the page was first shown";
    ASSERT_TRUE(WaitUntil([window] { return window->Thumbs->View->Loader == nullptr; }));
    EXPECT_EQ(Shown(window->Thumbs->View), 2);
    EXPECT_EQ(window->Thumbs->View->GetVScroll()->GetId(), 14000);
}

TEST_F(ThumbsPageTest, BrowseStartsAtTheStoredFolderAndRemembersTheChoice)
{
    WritePicture(folder_ / "start/first.png", 20, 20);
    WritePicture(folder_ / "chosen/pic.png", 20, 20);
    Tarvel *window = Open();
    window->Settings.Set("ThumbView_DefDir", (folder_ / "start").string());
    window->Tabs->Value(PAGE_THUMBS);
    GThumbView *view = window->Thumbs->View;
    view->Invalidate(nullptr, true);

    // Takes the place of the folder dialog: it answers with this path and records what was asked.
    ChosenPath chosen((folder_ / "chosen").string());
    // Registered before the click, because the menu is answered while the click is still being
    // handled. Down and Return choose an entry by keyboard.
    WhenShown([] { return QApplication::activePopupWidget(); },
              [&](QWidget *menu) {
                  QTest::keyClick(menu, Qt::Key_Down);
                  QTest::keyClick(menu, Qt::Key_Return);
              });
    QTest::mouseClick(view->Handle(), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));

    ASSERT_EQ(chosen.Asked.size(), 1u);
    EXPECT_EQ(chosen.Asked[0].Mode, GFileSelect::Mode::FOLDER);
    EXPECT_EQ(chosen.Asked[0].Preset, (folder_ / "start").string());
    std::string stored;
    EXPECT_TRUE(window->Settings.Get("ThumbView_DefDir", stored));
    EXPECT_EQ(stored, (folder_ / "chosen").string());
    ASSERT_TRUE(WaitUntil([view] { return view->Loader == nullptr; }));
    EXPECT_EQ(Shown(view), 1);
}

TEST_F(ThumbsPageTest, ClosingTheWindowMidDecodeLeavesTheLoaderToEndAlone)
{
    Tarvel *window = Open();
    window->Tabs->Value(PAGE_THUMBS);
    QCoreApplication::processEvents();
    // The first screen's pictures come with the cells: small ones fill it,
    // and the big one, named after them, is made once the cells are in: the
    // window closes while a thread makes it.
    const int firstScreen = int(window->Thumbs->View->FirstScreenCells());
    ASSERT_GT(firstScreen, 0);
    // Names a100, a101 and so on sort ahead of big.png, so these small files take the cells of the
    // first screen and the big one comes last.
    for (int i = 0; i < firstScreen; ++i)
        WritePicture(folder_ / "photos" / ("a" + std::to_string(100 + i) + ".png"), 10, 10);
    // At 4 bytes a pixel this is 6400 * 4800 * 4 = 122,880,000 bytes decoded, enough work for the
    // window to close while it lasts.
    WritePicture(folder_ / "photos/big.png", 6400, 4800);
    window->OnFilesDropped({(folder_ / "photos").string()});
    GThumbView *view = window->Thumbs->View;
    // Both conditions must hold: the first screen is made and the last cell, the big picture, is
    // in work. Made takes and releases the lock itself, so it is called before the lock is taken
    // here.
    ASSERT_TRUE(WaitUntil([&] {
        if (Made(view) != firstScreen)
            return false;
        std::lock_guard lock(view->Share()->Lock);
        return view->Thumbs.back()->State == ThumbState::MAKING;
    }));
    Close();
    // One loader must still be alive right after Close; TearDown then waits for it to end.
    EXPECT_EQ(GThumbLoader::Alive(), 1) << "the window closed without waiting for the decode";
}

}  // namespace
