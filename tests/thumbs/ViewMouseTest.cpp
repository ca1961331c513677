// Selection and the two menus through real mouse events on a shown view, with
// the trash inside the test's folder.
#include "thumbs/GThumbView.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

#include "ThumbFiles.h"
#include "zul/core/ZulPaths.h"
#include "zul/gui/GWindow.h"

namespace {

namespace fs = std::filesystem;

// Chooses the menu item downs steps from the top.
void ChooseInMenu(int downs, std::function<void()> before = {})
{
    // Call this before the click that opens the menu: the choice has to be waiting already, since
    // the tests expect the command to be finished when the click returns. The before function runs
    // while the menu is open, ahead of the first key press.
    WhenShown([] { return QApplication::activePopupWidget(); },
              [downs, before](QWidget *menu) {
                  if (before)
                      before();
                  for (int i = 0; i < downs; ++i)
                      QTest::keyClick(menu, Qt::Key_Down);
                  QTest::keyClick(menu, Qt::Key_Return);
              });
}

// Keeps the text of the next message box and closes it.
void ReadMessage(std::string &text)
{
    // Returns at once and fills text later, so the string must live until the box has been shown.
    // Pressing Ok lets the code that opened the box go on.
    WhenShown([] { return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); },
              [&text](QWidget *shown) {
                  auto *box = static_cast<QMessageBox *>(shown);
                  text = box->text().toStdString();
                  box->button(QMessageBox::Ok)->click();
              });
}

constexpr int DELETE = 2, PROPERTIES = 3;  // Down presses to the thumbnail menu's items
constexpr int EMPTY = 2;                   // and to the background menu's "Empty"

// A shown window with a view of four pictures, a.png to d.png, in cells 0 to 3 of the first row.
// The file names therefore tell which cell a test acted on.
class ViewMouse : public ThumbFolder
{
protected:
    void SetUp() override
    {
        ThumbFolder::SetUp();
        view_ = new GThumbView(nullptr);
        view_->Attach(&window_);
        window_.SetPos(GRegion(0, 0, 640, 480));
        window_.Create();
        for (const char *name : {"a.png", "b.png", "c.png", "d.png"})
            ASSERT_TRUE(WriteImage(Picture(name), 40, 30));
        view_->OpenFolder((dir_ / "pics").c_str());
        // Loader becomes null when loading has ended; before that, Thumbs may still lack some of
        // the four pictures.
        ASSERT_TRUE(WaitUntil([this] { return view_->Loader == nullptr; }));
        view_->Invalidate(nullptr, true);
        // The condition never holds, so this just handles events for about 50 ms and lets the
        // repaint happen. Clicks need it, because a thumbnail gets its Cell only when painted.
        WaitUntil([] { return false; }, 50);
        // Room for five cells of 97 pixels, so all four thumbnails share one row, as Click
        // assumes.
        ASSERT_GE(view_->X(), 5 * 97);
        ASSERT_TRUE(view_->Thumbs[3]->Cell.Valid()) << "the view was painted";
    }

    std::string Picture(const char *name) const { return dir_ / (std::string("pics/") + name); }

    // A click in the middle of cell index (or at x, y of the view).
    void Click(Qt::MouseButton button, int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Cells are 97 pixels wide, so index 2 is clicked at x = 2 x 97 + 48 = 242. The fixed y of
        // 40 reaches the first row only.
        ClickAt(button, QPoint(index * 97 + 48, 40), modifiers);
    }
    void ClickAt(Qt::MouseButton button, QPoint where, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseClick(view_->Handle(), button, modifiers, where);
    }

    std::vector<std::string> Selected()
    {
        // The names are copied out under the view's lock, which is free again by the time a test
        // compares them.
        std::lock_guard lock(view_->Share()->Lock);
        std::vector<std::string> names;
        for (const auto &thumb : view_->Thumbs)
            if (thumb->Selected)
                names.push_back(thumb->FileName());
        return names;
    }
    std::vector<std::string> Shown()
    {
        std::lock_guard lock(view_->Share()->Lock);
        std::vector<std::string> names;
        for (const auto &thumb : view_->Thumbs)
            names.push_back(thumb->FileName());
        return names;
    }
    std::vector<std::string> Trashed() const
    {
        std::vector<std::string> names;
        std::error_code error;
        // With the error argument, a trash folder that does not exist yet gives an empty list
        // instead of an exception.
        for (const auto &entry : fs::directory_iterator(Trash() + "/files", error))
            names.push_back(entry.path().filename().string());
        // Directory entries come in no fixed order, so they are sorted to be comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    GWindow window_;
    GThumbView *view_ = nullptr;  // owned by the window
};

TEST_F(ViewMouse, ClicksSelectAloneAndCtrlClicksToggle)
{
    Click(Qt::LeftButton, 0);
    Click(Qt::LeftButton, 2);
    EXPECT_EQ(Selected(), std::vector<std::string>{"c.png"});
    Click(Qt::LeftButton, 0, Qt::ControlModifier);
    Click(Qt::LeftButton, 3, Qt::ControlModifier);
    // The selection is c alone, then a and d join it, and this second click on c takes it out
    // again.
    Click(Qt::LeftButton, 2, Qt::ControlModifier);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"a.png", "d.png"}));
    // The only row of cells ends at y = 116, so this point is on the background.
    ClickAt(Qt::LeftButton, QPoint(600, 400));
    EXPECT_EQ(Selected(), (std::vector<std::string>{"a.png", "d.png"})) << "the background keeps the selection";
}

TEST_F(ViewMouse, RightClickSelectsAloneAndDeleteTrashesThatFile)
{
    Click(Qt::LeftButton, 0);
    ChooseInMenu(DELETE);
    Click(Qt::RightButton, 2);
    // Had the right click kept the earlier selection, a.png would be gone too.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a.png", "b.png", "d.png"}));
    EXPECT_EQ(Trashed(), std::vector<std::string>{"c.png"});
    EXPECT_FALSE(fs::exists(Picture("c.png")));
    // A trash folder in the freedesktop.org layout keeps a .trashinfo record in info for each file
    // in files.
    EXPECT_TRUE(fs::exists(Trash() + "/info/c.png.trashinfo"));
}

TEST_F(ViewMouse, RightClickOnASelectedThumbnailKeepsTheSelectionForDelete)
{
    Click(Qt::LeftButton, 0, Qt::ControlModifier);
    Click(Qt::LeftButton, 1, Qt::ControlModifier);
    Click(Qt::LeftButton, 3, Qt::ControlModifier);
    std::vector<std::string> selectedInMenu;
    // The selection is read while the menu is open, since Delete then removes those thumbnails
    // from the view.
    ChooseInMenu(DELETE, [&] { selectedInMenu = Selected(); });
    Click(Qt::RightButton, 1);
    EXPECT_EQ(selectedInMenu, (std::vector<std::string>{"a.png", "b.png", "d.png"}));
    EXPECT_EQ(Shown(), std::vector<std::string>{"c.png"});
    EXPECT_EQ(Trashed(), (std::vector<std::string>{"a.png", "b.png", "d.png"}));
    EXPECT_TRUE(fs::exists(Picture("c.png")));
}

TEST_F(ViewMouse, AFileThatCannotBeTrashedKeepsItsThumbnailAndIsNamedOnce)
{
    Click(Qt::LeftButton, 1, Qt::ControlModifier);
    Click(Qt::LeftButton, 2, Qt::ControlModifier);
    fs::remove(Picture("b.png"));  // gone behind the view's back
    std::string message;
    // The message box appears while the menu's command runs, so its reader is set up from inside
    // the menu, before the item is chosen.
    ChooseInMenu(DELETE, [&] { ReadMessage(message); });
    Click(Qt::RightButton, 2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"a.png", "b.png", "d.png"}));
    EXPECT_EQ(Trashed(), std::vector<std::string>{"c.png"});
    // Of the two selected files only b.png is listed, and the failure did not stop c.png from
    // being trashed.
    EXPECT_EQ(message, "These files could not be moved to the trash:\n" + Picture("b.png"));
}

TEST_F(ViewMouse, PropertiesDescribeTheClickedImage)
{
    std::string message;
    ChooseInMenu(PROPERTIES, [&] { ReadMessage(message); });
    Click(Qt::RightButton, 3);
    // The size of a PNG depends on the encoder, so the expected text is built from the file on
    // disk.
    EXPECT_EQ(message, "File: " + Picture("d.png") + "\nDimensions: 40 x 30\nDepth: 24 bits\nFile Size: " +
                           FormatSize(std::int64_t(fs::file_size(Picture("d.png")))));
}

TEST_F(ViewMouse, AFolderDroppedWhileTheMenuIsOpenCancelsItsCommand)
{
    ASSERT_TRUE(WriteImage(dir_ / "other/z.png", 10, 10));
    // The view changes folder first and only then does the key press choose Delete. By that time
    // the clicked thumbnail belongs to the old folder, and neither its file nor one of the new
    // folder may be trashed.
    ChooseInMenu(DELETE, [&] { view_->OpenFolder((dir_ / "other").c_str()); });
    Click(Qt::RightButton, 0);
    EXPECT_TRUE(Trashed().empty());
    EXPECT_TRUE(fs::exists(Picture("a.png")));
    ASSERT_TRUE(WaitUntil([this] { return view_->Loader == nullptr; }));
    EXPECT_EQ(Shown(), std::vector<std::string>{"z.png"});
}

TEST_F(ViewMouse, EmptyInTheBackgroundMenuClearsTheView)
{
    ChooseInMenu(EMPTY);
    ClickAt(Qt::RightButton, QPoint(600, 400));
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(view_->Strips.empty());
}

TEST_F(ViewMouse, AThumbnailNotYetPaintedTakesNoClick)
{
    GThumbView fresh(nullptr);
    auto thumb = std::make_unique<GThumb>(&fresh, Picture("a.png"));
    {
        // The block ends the lock before the click is handled.
        std::lock_guard lock(fresh.Share()->Lock);
        fresh.Append(std::move(thumb));
    }
    GMouse m;
    m.x = 10;
    m.y = 10;
    m.Flags = GMouse::LEFT | GMouse::DOWN;
    // The handler is called directly, as this view has no window and is never painted. The point
    // (10, 10) would lie in the first cell if it had been.
    fresh.OnMouseClick(m);
    EXPECT_FALSE(fresh.Thumbs[0]->Selected);
}

}  // namespace
