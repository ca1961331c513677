// The clipboard through the real Qt clipboard: line ends, code pages, and
// the keys that copy, cut and paste.
#include <gtest/gtest.h>

#include <string>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "TextViewTestApp.h"

namespace
{
// Each test gets a new view, but the clipboard belongs to the whole process and keeps its text
// from one test to the next. A test therefore has to fill it, by SetClipboard or by a copy or cut,
// before it checks it.
class ClipboardTest : public ::testing::Test
{
protected:
    // Qt widgets need a QApplication, and gtest calls this before it builds the first fixture with
    // its view.
    static void SetUpTestSuite() { TextViewApp(); }

    static std::string Clipboard() { return QApplication::clipboard()->text().toStdString(); }
    static void SetClipboard(const char *utf8) { QApplication::clipboard()->setText(QString::fromUtf8(utf8)); }
    void Press(Qt::Key key, Qt::KeyboardModifiers mods) { QTest::keyClick(view.Handle(), key, mods); }

    TestTextView view;
};

TEST_F(ClipboardTest, CopyKeepsTheLinuxLineEnds)
{
    ASSERT_TRUE(view.Name("a\nb"));
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "a\nb");
}

TEST_F(ClipboardTest, PasteDropsCarriageReturnsAndReplacesTheSelection)
{
    SetClipboard("a\r\nb");
    ASSERT_TRUE(view.Name(""));
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view.Name(), "a\nb");
    EXPECT_EQ(view.CaretPos, 3);
    ASSERT_TRUE(view.Name("x123y"));
    // A backward selection: 4 to 1 covers "123". The three bytes left of the pasted text go in at
    // 1, so the caret ends at 1 + 3 = 4.
    view.SelFrom = 4;
    view.SelTo = 1;
    Press(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(view.Name(), "xa\nby");
    EXPECT_EQ(view.CaretPos, 4);
    EXPECT_EQ(view.SelFrom, -1);
}

TEST_F(ClipboardTest, CodePageTextReachesTheClipboardAsItsLetters)
{
    ASSERT_TRUE(view.Name((std::string("<") + Koi8Hello + ">").c_str()));
    view.SetCodePage(KOI8R);
    // KOI8-R has one byte a letter, so 1 to 7 takes the six letters and leaves out the angle
    // brackets.
    view.SelFrom = 1;
    view.SelTo = 7;
    Press(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), Utf8Hello);
    // And back: pasted into another view in the same code page.
    TestTextView other;
    other.SetCodePage(KOI8R);
    QTest::keyClick(other.Handle(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(other.Name(), Koi8Hello);
}

TEST_F(ClipboardTest, CharactersTheCodePageLacksBecomeQuestionMarks)
{
    view.SetCodePage(KOI8R);
    // Each missing character gives one '?', however many UTF-8 bytes it had: three for the euro,
    // two for the e acute.
    SetClipboard("a\xE2\x82\xAC\xC3\xA9" "b");  // a, euro, e acute, b
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view.Name(), "a??b");
    view.SetCodePage(0);  // no mapping: the bytes are ISO-8859-1
    ASSERT_TRUE(view.Name("caf\xE9"));
    Press(Qt::Key_A, Qt::ControlModifier);
    Press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "caf\xC3\xA9");
    // Drops the selection left by Ctrl+A; otherwise the paste would replace the text instead of
    // adding to its end.
    Press(Qt::Key_End, Qt::ControlModifier);
    SetClipboard("\xE2\x82\xAC");
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view.Name(), "caf\xE9?");
}

TEST_F(ClipboardTest, CutPutsTheTextOnTheClipboardThenDeletesIt)
{
    ASSERT_TRUE(view.Name("keep CUT keep"));
    // Bytes 5 to 8 are "CUT" alone, so the spaces on both sides stay and the caret falls between
    // them.
    view.SelFrom = 5;
    view.SelTo = 8;
    Press(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "CUT");
    EXPECT_EQ(view.Name(), "keep  keep");
    EXPECT_EQ(view.CaretPos, 5);
    view.SelFrom = 0;
    view.SelTo = 4;
    Press(Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(Clipboard(), "keep");
    EXPECT_EQ(view.Name(), "  keep");
}

TEST_F(ClipboardTest, NoSelectionLeavesTheClipboardAlone)
{
    SetClipboard("before");
    ASSERT_TRUE(view.Name("text"));
    view.CaretPos = 2;
    view.SelFrom = view.SelTo = 2;  // present but empty
    Press(Qt::Key_C, Qt::ControlModifier);
    Press(Qt::Key_X, Qt::ControlModifier);
    Press(Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(Clipboard(), "before");
    EXPECT_EQ(view.Name(), "text");
    // With nothing selected a copy still reports success, while a cut reports that it removed
    // nothing.
    EXPECT_TRUE(view.CopyToClipboard());
    EXPECT_FALSE(view.CutToClipboard());
    QApplication::clipboard()->clear();
    view.PasteFromClipboard();
    EXPECT_EQ(view.Name(), "text");
}

// Carriage returns in the input are dropped and every line feed gets its own. So "\r\n" does not
// become "\r\r\n", and a lone "\r" disappears.
TEST(ToCrLf, EveryLineFeedBecomesCrLf)
{
    struct Case
    {
        const char *in, *out;
    } cases[] = {
        {"", ""}, {"a\nb", "a\r\nb"}, {"a\r\nb", "a\r\nb"}, {"\n\n", "\r\n\r\n"}, {"a\rb", "ab"}, {"abc", "abc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GTextView::ToCrLf(c.in), c.out) << c.in;
}
}  // namespace
