// Menus: items reach the window's OnCommand and keep the checked state the
// program gives them; a popup returns the chosen id.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "gui/WhenShown.h"

#include "GuiTestApp.h"
#include "zul/gui/GMenu.h"
#include "zul/gui/GMenuItem.h"
#include "zul/gui/GWindow.h"

namespace
{
// Keeps the ids in the order in which they arrive, so a test can check both which commands were
// sent and how often.
class CommandWindow : public GWindow
{
public:
    std::vector<int> commands;
    int OnCommand(int id, int event, GView *source) override
    {
        (void)event;
        (void)source;
        commands.push_back(id);
        return 0;
    }
};
}  // namespace

TEST(GMenu, ItemsSendTheirIdsAndKeepTheirCheckedState)
{
    TestApp();
    CommandWindow w;
    auto *menu = new GMenu;
    GSubMenu *file = menu->AddSubMenu("&File");
    ASSERT_NE(file, nullptr);
    GMenuItem *grid = file->AddItem("Grid Lines", 100, true, -1);
    file->AddSeparator();
    GMenuItem *exit = file->AddItem("E&xit", 105);
    // Position 0 puts this item in front of the others, while -1 appends. The menu ends up as
    // First, Grid Lines, separator, Exit, and the separator counts towards the length of 4.
    file->AddItem("First", 99, true, 0);
    ASSERT_TRUE(menu->Attach(&w));
    EXPECT_EQ(w.GetMenu(), menu);
    EXPECT_EQ(file->Length(), 4);
    EXPECT_EQ(file->Handle()->actions()[0]->text(), "First");
    // The item sits in a submenu, so the search has to go below the top level.
    EXPECT_EQ(menu->FindItem(105), exit);

    grid->Checked(true);
    // Triggering a checkable QAction flips Qt's own flag, here from checked to unchecked. The item
    // and the action are therefore both checked afterwards, as the two could differ.
    grid->Handle()->trigger();
    EXPECT_TRUE(grid->Checked());  // only the program changes it
    EXPECT_TRUE(grid->Handle()->isChecked());
    exit->Handle()->trigger();
    EXPECT_EQ(w.commands, (std::vector<int>{100, 105}));
}

TEST(GMenu, DisabledItemStaysQuiet)
{
    TestApp();
    CommandWindow w;
    auto *menu = new GMenu;
    GMenuItem *paste = menu->AddSubMenu("Edit")->AddItem("Paste", 5, false);
    menu->Attach(&w);
    EXPECT_FALSE(paste->Enabled());
    // trigger does nothing on a disabled QAction, so no command may arrive. The third argument of
    // AddItem is what disabled it.
    paste->Handle()->trigger();
    EXPECT_TRUE(w.commands.empty());
}

TEST(GMenu, FloatReturnsTheChosenId)
{
    TestApp();
    GWindow w;
    w.Create();
    GSubMenu popup("", true);
    popup.AddItem("Open", 1000);
    popup.AddItem("Delete", 1001);
    GSubMenu *pages = popup.AddSubMenu("Code page");
    pages->AddItem("Latin", 100);
    // Set up before Float, which returns only once the popup has closed.
    WhenShown(QApplication::activePopupWidget, [](QWidget *shown) {
        // The first Down highlights Open and the second Delete, so Return chooses id 1001.
        QTest::keyClick(shown, Qt::Key_Down);
        QTest::keyClick(shown, Qt::Key_Down);
        QTest::keyClick(shown, Qt::Key_Return);
    });
    EXPECT_EQ(popup.Float(&w, 100, 100), 1001);
    WhenShown(QApplication::activePopupWidget, [](QWidget *shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    // 0 means that nothing was chosen, so an item with id 0 could not be told from a cancelled
    // popup.
    EXPECT_EQ(popup.Float(&w, 100, 100), 0);
}
