// Mouse clicks, dragging, the cursor over links, the context menu and
// Ctrl+G, all through real Qt events.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>

#include "TextViewTestApp.h"
#include "gui/WhenShown.h"
#include "zul/gui/GFont.h"

namespace
{
// Records the links it is asked to open instead of opening them.
class LinkView : public TestTextView
{
public:
    LinkView() : TestTextView(400, 200) {}
    // A null link is recorded as an empty string, since a std::string cannot be built from null.
    void OpenLink(const char *link) override { Opened.push_back(link ? link : ""); }
    std::vector<std::string> Opened;
};

// One menu entry as the user sees it.
struct Entry
{
    std::string text;  // "-" for a separator
    bool enabled = true;
    bool checked = false;
    // Empty for an entry without a submenu. A vector of the still incomplete Entry is allowed
    // since C++17.
    std::vector<Entry> sub;
};

// Copies the menu into plain values, going down into submenus, so the result can still be read
// after the menu has closed.
std::vector<Entry> EntriesOf(QMenu *menu)
{
    std::vector<Entry> entries;
    for (QAction *a : menu->actions())
    {
        Entry e;
        e.text = a->isSeparator() ? "-" : a->text().toStdString();
        e.enabled = a->isEnabled();
        e.checked = a->isChecked();
        if (a->menu())
            e.sub = EntriesOf(a->menu());
        entries.push_back(e);
    }
    return entries;
}

// Top level only: the entries of a submenu are left out.
std::vector<std::string> TextsOf(const std::vector<Entry> &entries)
{
    std::vector<std::string> texts;
    for (const Entry &e : entries)
        texts.push_back(e.text);
    return texts;
}

// Searches the given menu but not its submenus, and returns null when no text matches exactly.
QAction *ActionNamed(QMenu *menu, const std::string &text)
{
    for (QAction *a : menu->actions())
    {
        if (a->text().toStdString() == text)
            return a;
    }
    return nullptr;
}

// Each test gets a new view, already shown. Positions in the text are turned into points by
// PointOf, and RightClick and Choose work the context menu as a user would.
class MouseMenuTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TextViewApp(); }

    void SetUp() override
    {
        view.Handle()->show();
        // Showing a window is finished by later events, so these are handled before a test sends
        // input.
        PumpEvents(20);
    }

    // The view point in the middle of the row of pos, at the left edge of its byte.
    QPoint PointOf(int pos)
    {
        int index = 0;
        const GTextLine *row = view.RowAt(pos, &index);
        // ASSERT_NE cannot be used in a function that returns a value, hence the check and the
        // early return below.
        EXPECT_NE(row, nullptr);
        if (!row)
            return {};
        // Kept in a local so that the pointer from c_str() stays valid while MeasureRun reads it.
        const std::string text = view.Name();
        // The left edge of a byte is the row's left edge plus the width of the text before it: for
        // byte 5 of "hello world", the width of "hello".
        int x = row->RowRect.x1 + view.MeasureRun(view.GetFont(), text.c_str() + row->RowStart,
                                                  pos - row->RowStart, 0);
        // Row rectangles count from the top of the text, so the scrolled distance is taken off to
        // get a point in the view.
        return {x, row->RowRect.y1 - view.TopRowY + view.GetRowHeight() / 2};
    }

    void Move(QPoint at, Qt::MouseButtons held)
    {
        // A move is caused by no button, so that argument is NoButton; the buttons down during a
        // drag go in held.
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view.Handle()->mapToGlobal(QPointF(at)), Qt::NoButton, held,
                         Qt::NoModifier);
        QApplication::sendEvent(view.Handle(), &move);
    }

    // Right-clicks at pos; while the menu is open, reads it and then runs act
    // on it (which picks an item or closes it).
    std::vector<Entry> RightClick(QPoint at, const std::function<void(QMenu *)> &act = {})
    {
        std::vector<Entry> seen;
        bool shown = false;
        // Set up before the click, because the menu is read and closed while the click is still
        // being handled. The callback refers to locals of this function, so it must have run
        // before the function returns; shown checks that it did.
        WhenShown(QApplication::activePopupWidget, [&](QWidget *popup) {
            auto *menu = qobject_cast<QMenu *>(popup);
            // A popup that is not a menu is closed and shown stays false, which fails the test.
            // The comma with void() drops the bool from close(), so that the lambda returns
            // nothing.
            if (!menu)
                return popup->close(), void();
            shown = true;
            // Read before act runs, since picking an item closes the menu.
            seen = EntriesOf(menu);
            if (act)
                act(menu);
            else
                menu->close();
        });
        QTest::mouseClick(view.Handle(), Qt::RightButton, Qt::NoModifier, at);
        EXPECT_TRUE(shown);
        return seen;
    }

    // Chooses the item of menu with this text (in the submenu sub when given).
    static void Choose(QMenu *menu, const std::string &text, const std::string &sub = "")
    {
        if (!sub.empty())
        {
            QAction *opener = ActionNamed(menu, sub);
            ASSERT_NE(opener, nullptr);
            // Opens the submenu from the keyboard. It must be visible before the item in it is
            // made active and gets the Return key.
            menu->setActiveAction(opener);
            QTest::keyClick(menu, Qt::Key_Right);
            menu = opener->menu();
            ASSERT_TRUE(menu->isVisible());
        }
        QAction *item = ActionNamed(menu, text);
        ASSERT_NE(item, nullptr);
        menu->setActiveAction(item);
        QTest::keyClick(menu, Qt::Key_Return);
    }

    LinkView view;
};

TEST_F(MouseMenuTest, ClicksPlaceTheCaret)
{
    ASSERT_TRUE(view.Name("hello world\nsecond line"));
    QTest::mouseClick(view.Handle(), Qt::LeftButton, Qt::NoModifier, PointOf(5));
    EXPECT_EQ(view.CaretPos, 5);
    EXPECT_TRUE(view.Focus());
    // Byte 12 starts the second row, after 11 letters and the newline. A click past that row's 11
    // characters goes to its end, 12 + 11 = 23.
    QPoint beyond = PointOf(12);
    beyond.setX(view.X() - 5);  // right of the second row's end
    QTest::mouseClick(view.Handle(), Qt::LeftButton, Qt::NoModifier, beyond);
    EXPECT_EQ(view.CaretPos, 23);
    // Shift keeps the old caret, 23, as the anchor in SelFrom and moves SelTo, so a selection made
    // backwards has SelFrom greater than SelTo.
    QTest::mouseClick(view.Handle(), Qt::LeftButton, Qt::ShiftModifier, PointOf(2));
    EXPECT_EQ(view.CaretPos, 2);
    EXPECT_EQ(view.SelFrom, 23);
    EXPECT_EQ(view.SelTo, 2);
    QTest::mouseClick(view.Handle(), Qt::LeftButton, Qt::NoModifier, QPoint(1, PointOf(0).y()));
    EXPECT_EQ(view.CaretPos, 0);  // in the left margin
    EXPECT_EQ(view.SelFrom, -1);
    QTest::mouseClick(view.Handle(), Qt::LeftButton, Qt::NoModifier, QPoint(50, view.Y() - 2));
    EXPECT_EQ(view.CaretPos, 23);  // below the last row
}

TEST_F(MouseMenuTest, DoubleClickSelectsAWordAndDraggingSelects)
{
    ASSERT_TRUE(view.Name("hello world, again"));
    QTest::mouseDClick(view.Handle(), Qt::LeftButton, Qt::NoModifier, PointOf(2));
    EXPECT_EQ(view.SelFrom, 0);
    EXPECT_EQ(view.SelTo, 5);
    // The caret stays at the byte clicked, not at an end of the selected word.
    EXPECT_EQ(view.CaretPos, 2);
    QTest::mouseDClick(view.Handle(), Qt::LeftButton, Qt::NoModifier, PointOf(11));
    EXPECT_EQ(view.SelFrom, 12);  // the comma alone, anchor after it
    EXPECT_EQ(view.SelTo, 11);

    // The press sets the anchor at 6; the moves take SelTo and the caret to 9 and then 13.
    QTest::mousePress(view.Handle(), Qt::LeftButton, Qt::NoModifier, PointOf(6));
    Move(PointOf(9), Qt::LeftButton);
    Move(PointOf(13), Qt::LeftButton);
    QTest::mouseRelease(view.Handle(), Qt::LeftButton, Qt::NoModifier, PointOf(13));
    EXPECT_EQ(view.SelFrom, 6);
    EXPECT_EQ(view.SelTo, 13);
    EXPECT_EQ(view.CaretPos, 13);
    Move(PointOf(2), Qt::NoButton);  // the button is up: no more selecting
    EXPECT_EQ(view.SelTo, 13);
}

TEST_F(MouseMenuTest, LinksOpenOnADoubleClickAndShowAHand)
{
    ASSERT_TRUE(view.Name("see http://example.com/a?b=1 now"));
    // The link covers bytes 4 to 27, so byte 10 is over it and byte 1 is in the plain word before
    // it.
    Move(PointOf(10), Qt::NoButton);
    EXPECT_EQ(view.Handle()->cursor().shape(), Qt::PointingHandCursor);
    Move(PointOf(1), Qt::NoButton);
    EXPECT_EQ(view.Handle()->cursor().shape(), Qt::IBeamCursor);
    QTest::mouseClick(view.Handle(), Qt::LeftButton, Qt::NoModifier, PointOf(10));
    EXPECT_TRUE(view.Opened.empty());
    QTest::mouseDClick(view.Handle(), Qt::LeftButton, Qt::NoModifier, PointOf(10));
    EXPECT_EQ(view.Opened, std::vector<std::string>{"http://example.com/a?b=1"});
}

TEST_F(MouseMenuTest, ClicksAfterTheScrollPassedTheLastRow)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "row\n";
    ASSERT_TRUE(view.Name(text.c_str()));
    // Far more than the text holds: the position stops at the row count, with the last row
    // scrolled off the top. A click there goes to the end of the text, 200 * 4 = 800.
    view.OnMouseWheel(1e6);
    EXPECT_EQ(view.ScrollPos(), view.GetRowCount());
    QTest::mouseClick(view.Handle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_EQ(view.CaretPos, int(text.size()));
    // A large delete leaves the scroll position below the rows that are left.
    view.OnMouseWheel(-1e6);
    view.OnMouseWheel(190);
    // Takes out the second half, leaving 100 lines of 4 bytes, 400 in all.
    ASSERT_TRUE(view.DeleteAt(400, 400));
    // What is left must still be taller than the view, or there would be nothing to scroll.
    ASSERT_GT(view.GetRowCount() * view.GetRowHeight(), view.Y());
    EXPECT_GE(view.ScrollPos(), view.GetRowCount());
    QTest::mouseClick(view.Handle(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    EXPECT_EQ(view.CaretPos, 400);
    QTest::keyClick(view.Handle(), Qt::Key_Up);
    // From 400, the empty row after the last newline, Up goes to the start of the line above it,
    // 400 - 4. That line has 99 lines before it, hence the scroll position below.
    EXPECT_EQ(view.CaretPos, 396);
    EXPECT_EQ(view.ScrollPos(), 99);  // scrolled back to show the caret
}

TEST_F(MouseMenuTest, MenuElsewhere)
{
    ASSERT_TRUE(view.Name("plain words here"));
    // The clipboard outlives each test, so it is emptied here for Paste to be disabled.
    QApplication::clipboard()->clear();
    // Away from the click at byte 8, so that a caret moved by the right click would show.
    view.CaretPos = 3;
    std::vector<Entry> menu = RightClick(PointOf(8));
    EXPECT_EQ(TextsOf(menu), (std::vector<std::string>{"Cut", "Copy", "Paste", "-", "Auto Indent", "Code page"}));
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_FALSE(menu[0].enabled);
    EXPECT_FALSE(menu[1].enabled);
    EXPECT_FALSE(menu[2].enabled);
    EXPECT_TRUE(menu[4].enabled);
    EXPECT_FALSE(menu[4].checked);
    ASSERT_EQ(menu[5].sub.size(), 14u);
    EXPECT_TRUE(menu[5].sub[0].checked);
    // An entry's place is also its code page number: choosing this one makes GetCodePage() return
    // 11 in the next test.
    EXPECT_EQ(menu[5].sub[11].text, "Cyrillic (KOI8-R)");
    for (const Entry &e : menu[5].sub)
        EXPECT_TRUE(e.enabled) << e.text;  // every code page converts on this system
    EXPECT_EQ(view.CaretPos, 3);  // the right click moves nothing
    EXPECT_EQ(view.SelFrom, -1);
}

TEST_F(MouseMenuTest, MenuStatesFollowTheSelectionClipboardAndSwitches)
{
    ASSERT_TRUE(view.Name("plain words here"));
    QApplication::clipboard()->setText("x");
    view.SelFrom = 0;
    view.SelTo = 5;
    view.CaretPos = 5;
    view.SetKeepIndent(true);
    // Byte 8 lies outside the selection [0, 5), and the right click must still leave the selection
    // as it is.
    std::vector<Entry> menu = RightClick(PointOf(8));
    ASSERT_EQ(menu.size(), 6u);
    EXPECT_TRUE(menu[0].enabled && menu[1].enabled && menu[2].enabled);
    EXPECT_TRUE(menu[4].checked);
    EXPECT_EQ(view.SelFrom, 0);
    EXPECT_EQ(view.SelTo, 5);

    // The item is a switch: it was checked, so choosing it turns the indent off.
    RightClick(PointOf(8), [](QMenu *m) { Choose(m, "Auto Indent"); });
    EXPECT_FALSE(view.GetKeepIndent());
    RightClick(PointOf(8), [](QMenu *m) { Choose(m, "Cyrillic (KOI8-R)", "Code page"); });
    EXPECT_EQ(view.GetCodePage(), 11);
    menu = RightClick(PointOf(8));
    ASSERT_EQ(menu.size(), 6u);
    ASSERT_EQ(menu[5].sub.size(), 14u);
    // The check mark has moved from the first entry to the chosen one.
    EXPECT_FALSE(menu[5].sub[0].checked);
    EXPECT_TRUE(menu[5].sub[11].checked);
}

TEST_F(MouseMenuTest, MenuOverLinks)
{
    ASSERT_TRUE(view.Name("web http://example.com/x mail joe@example.org end"));
    QApplication::clipboard()->clear();
    // Byte 8 is inside the web link and byte 33 inside the address, which starts at 30. Over a
    // link two entries and a separator come ahead of the usual menu, and the first is worded by
    // the kind of link.
    std::vector<Entry> web = RightClick(PointOf(8));
    EXPECT_EQ(TextsOf(web), (std::vector<std::string>{"Open URL", "Copy link location", "-", "Cut", "Copy", "Paste",
                                                      "-", "Auto Indent", "Code page"}));
    std::vector<Entry> mail = RightClick(PointOf(33));
    EXPECT_EQ(TextsOf(mail), (std::vector<std::string>{"New Email to...", "Copy link location", "-", "Cut", "Copy",
                                                       "Paste", "-", "Auto Indent", "Code page"}));
    RightClick(PointOf(33), [](QMenu *m) { Choose(m, "New Email to..."); });
    RightClick(PointOf(8), [](QMenu *m) { Choose(m, "Open URL"); });
    // OpenLink gets the link as it stands in the text, with no "mailto:" put before the address.
    EXPECT_EQ(view.Opened, (std::vector<std::string>{"joe@example.org", "http://example.com/x"}));
    RightClick(PointOf(8), [](QMenu *m) { Choose(m, "Copy link location"); });
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "http://example.com/x");
}

// The menu commands may not depend on the link run under the click, since a new text removes it
// while the menu is open. The link that was clicked must still be the one copied or opened.
TEST_F(MouseMenuTest, LinkCommandOutlivesANewTextWhileTheMenuIsOpen)
{
    ASSERT_TRUE(view.Name("web http://example.com/x"));
    RightClick(PointOf(8), [this](QMenu *m) {
        // As when a file is dropped on the window: every link run goes.
        view.Name("examined: no links at all in this text");
        Choose(m, "Copy link location");
    });
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "http://example.com/x");
    ASSERT_TRUE(view.Name("web http://example.com/x"));
    RightClick(PointOf(8), [this](QMenu *m) {
        // The same with no text left at all.
        view.Name("");
        Choose(m, "Open URL");
    });
    EXPECT_EQ(view.Opened, std::vector<std::string>{"http://example.com/x"});
}

// The rows start at bytes 0, 4 and 8, and typed numbers count from 1, so "2" goes to 4. Spaces
// round the number are allowed. A number outside 1 to 3, one too large for an int, other text, an
// empty entry or a cancelled dialog leaves the caret where it was.
TEST_F(MouseMenuTest, CtrlGGoesToADisplayRow)
{
    ASSERT_TRUE(view.Name("one\ntwo\nthree"));
    struct Case
    {
        const char *typed;
        bool accept;
        int from, expected;
    } cases[] = {
        {"2", true, 0, 4}, {"1", true, 9, 0}, {"3", true, 0, 8}, {" 3 ", true, 0, 8},
        {"0", true, 5, 5}, {"4", true, 5, 5}, {"abc", true, 5, 5}, {"2x", true, 5, 5},
        {"-1", true, 5, 5}, {"99999999999999", true, 5, 5}, {"", true, 5, 5}, {"2", false, 5, 5},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.typed);
        view.MoveCaret(c.from, false, false);
        bool asked = false;
        // Set up before the key is sent, because the dialog is answered while that key is still
        // being handled.
        WhenShown(QApplication::activeModalWidget, [&](QWidget *modal) {
            auto *input = qobject_cast<QInputDialog *>(modal);
            if (!input)
                return modal->close(), void();
            // A wrong label or title makes asked false but the dialog is still answered, so the
            // test fails without being left waiting.
            asked = input->labelText() == "Goto line:" && input->windowTitle() == "Text";
            input->setTextValue(c.typed);
            if (c.accept)
                input->accept();
            else
                input->reject();
        });
        QTest::keyClick(view.Handle(), Qt::Key_G, Qt::ControlModifier);
        EXPECT_TRUE(asked);
        EXPECT_EQ(view.CaretPos, c.expected);
    }
}
}  // namespace
