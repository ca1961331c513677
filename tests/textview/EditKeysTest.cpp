// Caret movement, selection and editing driven by real key events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "TextViewTestApp.h"
#include "textview/TextMotion.h"

namespace
{
// One action of a test: either a key with its modifiers or a string to type. When typed is set,
// PressSteps ignores key and mods.
struct Step
{
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods = Qt::NoModifier;
    const char *typed = nullptr;  // ASCII, typed key by key
};

Step K(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return {key, mods, nullptr};
}

Step T(const char *typed)
{
    return {Qt::Key_unknown, Qt::NoModifier, typed};
}

const Qt::KeyboardModifiers Shift = Qt::ShiftModifier;
const Qt::KeyboardModifiers Ctrl = Qt::ControlModifier;

// One row of the table: the state before the keys, the keys, and the state expected after them.
// Positions are byte offsets into the text, and -1 in both selection fields means no selection.
// selFrom is the end where the selection began, so it may be greater than selTo. keepIndent comes
// last so that rows which don't need it can leave it out.
struct KeyCase
{
    const char *name;
    const char *text;
    int caret, selFrom, selTo;
    std::vector<Step> steps;
    const char *expText;
    int expCaret, expFrom, expTo;
    bool keepIndent = false;
};

// Must stand before KeyCases, which keeps pointers into this string: objects in one source file
// are initialized in the order they are defined.
const std::string Three = "0123456789xy\nabcd\n0123456789xyz";  // rows at 0, 13, 18

// Up from 28 is column 10 of the row at 18; the row at 13 has only four bytes, so the caret stops
// at 17. A second Up starts from column 4 and reaches 4, not 10. Tab over "a\n\nb" skips the empty
// line, so two tabs move the end from 4 to 6. A line whose start is merely touched by the
// selection's end is not indented. Enter at 3 in "\t  abc" copies three bytes of indentation,
// giving 3 + 1 + 3 = 7; at 2 it copies only the two before the caret, giving 5.
const KeyCase KeyCases[] = {
    {"ShiftRightThriceSelects", "0123456789abc", 5, -1, -1, {K(Qt::Key_Right, Shift), K(Qt::Key_Right, Shift),
     K(Qt::Key_Right, Shift)}, "0123456789abc", 8, 5, 8},
    {"ShiftLeftBackOntoTheAnchorClears", "0123456789abc", 8, 5, 8, {K(Qt::Key_Left, Shift), K(Qt::Key_Left, Shift),
     K(Qt::Key_Left, Shift)}, "0123456789abc", 5, -1, -1},
    {"UpKeepsTheByteColumnUpToTheRowEnd", Three.c_str(), 28, -1, -1, {K(Qt::Key_Up)}, Three.c_str(), 17, -1, -1},
    {"UpDoesNotRememberTheColumn", Three.c_str(), 28, -1, -1, {K(Qt::Key_Up), K(Qt::Key_Up)}, Three.c_str(), 4, -1, -1},
    {"DownFromTheFirstRow", Three.c_str(), 10, -1, -1, {K(Qt::Key_Down)}, Three.c_str(), 17, -1, -1},
    {"DownOnTheLastRowDoesNothing", Three.c_str(), 20, -1, -1, {K(Qt::Key_Down)}, Three.c_str(), 20, -1, -1},
    {"UpOnTheFirstRowDoesNothing", Three.c_str(), 3, -1, -1, {K(Qt::Key_Up)}, Three.c_str(), 3, -1, -1},
    {"HomeGoesToTheFirstNonBlank", "    x", 5, -1, -1, {K(Qt::Key_Home)}, "    x", 4, -1, -1},
    {"HomeTwiceGoesToTheRowStart", "    x", 5, -1, -1, {K(Qt::Key_Home), K(Qt::Key_Home)}, "    x", 0, -1, -1},
    {"HomeThriceIsBackAtTheLetter", "    x", 5, -1, -1, {K(Qt::Key_Home), K(Qt::Key_Home), K(Qt::Key_Home)},
     "    x", 4, -1, -1},
    {"EndOfTheRow", "ab\ncd", 0, -1, -1, {K(Qt::Key_End)}, "ab\ncd", 2, -1, -1},
    {"CtrlEndAndCtrlHome", "ab\ncd", 1, -1, -1, {K(Qt::Key_End, Ctrl)}, "ab\ncd", 5, -1, -1},
    {"CtrlHome", "ab\ncd", 4, -1, -1, {K(Qt::Key_Home, Ctrl)}, "ab\ncd", 0, -1, -1},
    {"ShiftEndSelects", "ab\ncd", 0, -1, -1, {K(Qt::Key_End, Shift)}, "ab\ncd", 2, 0, 2},
    {"CtrlRightByWords", "foo bar", 0, -1, -1, {K(Qt::Key_Right, Ctrl)}, "foo bar", 4, -1, -1},
    {"CtrlShiftRightSelectsWords", "foo bar", 0, -1, -1, {K(Qt::Key_Right, Ctrl | Shift),
     K(Qt::Key_Right, Ctrl | Shift)}, "foo bar", 7, 0, 7},
    {"CtrlLeftByWords", "x = foo(bar);", 13, -1, -1, {K(Qt::Key_Left, Ctrl), K(Qt::Key_Left, Ctrl)},
     "x = foo(bar);", 8, -1, -1},
    {"LeftWithASelectionGoesToItsStart", "abcdef", 4, 1, 4, {K(Qt::Key_Left)}, "abcdef", 1, -1, -1},
    {"RightWithASelectionGoesToItsEnd", "abcdef", 1, 4, 1, {K(Qt::Key_Right)}, "abcdef", 4, -1, -1},
    {"TypingReplacesTheSelection", "hello world", 5, 0, 5, {T("bye")}, "bye world", 3, -1, -1},
    {"PunctuationKeysType", "ab", 1, -1, -1, {T(".(")}, "a.(b", 3, -1, -1},
    {"TabIndentsTheSelectedLines", "a\n\nb\nc", 0, -1, -1, {K(Qt::Key_Right, Shift), K(Qt::Key_Right, Shift),
     K(Qt::Key_Right, Shift), K(Qt::Key_Right, Shift), K(Qt::Key_Tab)}, "\ta\n\n\tb\nc", 6, 0, 6},
    {"TabSelectionEndingAtALineStart", "ab\ncd\nef", 0, -1, -1, {K(Qt::Key_Right, Shift),
     K(Qt::Key_Right, Shift), K(Qt::Key_Right, Shift), K(Qt::Key_Tab)}, "\tab\ncd\nef", 4, 0, 4},
    {"TabWithoutASelectionTypesATab", "ab", 1, -1, -1, {K(Qt::Key_Tab)}, "a\tb", 2, -1, -1},
    {"ShiftTabTakesTwoSpacesAndATab", "  \tx\n  \ty", 0, -1, -1, {K(Qt::Key_A, Ctrl), K(Qt::Key_Backtab, Shift)},
     "x\ny", 3, 0, 3},
    {"ShiftTabTakesFourColumns", "    x\n\ty\n  z", 0, -1, -1, {K(Qt::Key_A, Ctrl), K(Qt::Key_Backtab, Shift)},
     "x\ny\nz", 5, 0, 5},
    {"EnterCopiesTheIndentation", "\t  abc", 3, -1, -1, {K(Qt::Key_Return)}, "\t  \n\t  abc", 7, -1, -1, true},
    {"EnterCopiesTheIndentationBeforeTheCaret", "\t  abc", 2, -1, -1, {K(Qt::Key_Return)}, "\t \n\t  abc", 5,
     -1, -1, true},
    {"EnterWithoutAutoIndent", "\t  abc", 3, -1, -1, {K(Qt::Key_Return)}, "\t  \nabc", 4, -1, -1},
    {"EnterReplacesTheSelection", "abcdef", 4, 1, 4, {K(Qt::Key_Enter)}, "a\nef", 2, -1, -1},
    {"BackspaceAtTheStartDoesNothing", "ab", 0, -1, -1, {K(Qt::Key_Backspace)}, "ab", 0, -1, -1},
    {"BackspaceJoinsLines", "ab\ncd", 3, -1, -1, {K(Qt::Key_Backspace)}, "abcd", 2, -1, -1},
    {"BackspaceRemovesTheSelection", "abcdef", 4, 1, 4, {K(Qt::Key_Backspace)}, "aef", 1, -1, -1},
    {"BackspaceAfterAnEmptySelection", "ab", 2, -1, -1, {K(Qt::Key_End, Shift), K(Qt::Key_Backspace)}, "a", 1,
     -1, -1},
    {"DeleteAtTheEndDoesNothing", "ab", 2, -1, -1, {K(Qt::Key_Delete)}, "ab", 2, -1, -1},
    {"DeleteKeepsTheCaret", "abc", 1, -1, -1, {K(Qt::Key_Delete)}, "ac", 1, -1, -1},
    {"DeleteRemovesABackwardSelection", "abcdef", 1, 4, 1, {K(Qt::Key_Delete)}, "aef", 1, -1, -1},
    {"CtrlASelectsAllAndKeepsTheCaret", "abc", 1, -1, -1, {K(Qt::Key_A, Ctrl)}, "abc", 1, 0, 3},
    {"CtrlLetterTypesNothing", "abc", 1, -1, -1, {K(Qt::Key_B, Ctrl), K(Qt::Key_Q, Ctrl)}, "abc", 1, -1, -1},
    {"EscapeTypesNothing", "abc", 1, -1, -1, {K(Qt::Key_Escape)}, "abc", 1, -1, -1},
};

// Every table row runs as a test of its own with a new view, so no caret, selection or indent
// setting carries over from the row before.
class EditKeysTest : public ::testing::TestWithParam<KeyCase>
{
protected:
    static void SetUpTestSuite() { TextViewApp(); }
    TestTextView view{400, 200};
};

// Sends the steps in order straight to the view's widget. Each click is a press and a release that
// are handled before the call returns, so the caller can check the view at once, without running
// an event loop.
void PressSteps(TestTextView &view, const std::vector<Step> &steps)
{
    QWidget *w = view.Handle();
    for (const Step &s : steps)
    {
        if (s.typed)
        {
            // This form of keyClick takes a single char and works out the key from it, which is
            // why typed has to be ASCII. Other characters go through EditTest::TypeUnicode.
            for (const char *c = s.typed; *c; ++c)
                QTest::keyClick(w, *c);
        }
        else
        {
            QTest::keyClick(w, s.key, s.mods);
        }
    }
}

TEST_P(EditKeysTest, KeysGiveCaretSelectionAndText)
{
    const KeyCase &c = GetParam();
    ASSERT_TRUE(view.Name(c.text));
    // Set after the text, since the offsets only have a meaning within it. They are written
    // directly, so a row can start from any state, including a backward selection, without keys to
    // get there.
    view.CaretPos = c.caret;
    view.SelFrom = c.selFrom;
    view.SelTo = c.selTo;
    view.SetKeepIndent(c.keepIndent);
    PressSteps(view, c.steps);
    EXPECT_EQ(view.Name(), c.expText);
    EXPECT_EQ(view.CaretPos, c.expCaret);
    EXPECT_EQ(view.SelFrom, c.expFrom);
    EXPECT_EQ(view.SelTo, c.expTo);
}

// The row's name becomes part of the test's name, so names in the table must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, EditKeysTest, ::testing::ValuesIn(KeyCases),
                         [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

// For the cases that don't fit the table: views of other sizes, hand-made key events, scrolling,
// code pages and notifications.
class EditTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TextViewApp(); }

    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(view.Handle(), key, mods);
    }

    // A key that types text no Qt key names (as an input method sends it).
    void TypeUnicode(const QString &text)
    {
        // The key code is 0, so the view can learn the character only from the event's text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(view.Handle(), &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
        QApplication::sendEvent(view.Handle(), &release);
    }

    TestTextView view{400, 200};
};

TEST_F(EditTest, EnterCopiesAnIndentationOfAnyLength)
{
    // Wide enough for 301 characters in one row. The row count is checked below, so that the test
    // is about a long indentation and not about wrapping.
    TestTextView wide(8000, 100);
    const std::string indent(300, ' ');
    ASSERT_TRUE(wide.Name((indent + "x").c_str()));
    ASSERT_EQ(wide.GetRowCount(), 1);
    wide.SetKeepIndent(true);
    wide.CaretPos = 300;
    QTest::keyClick(wide.Handle(), Qt::Key_Return);
    EXPECT_EQ(wide.Name(), indent + "\n" + indent + "x");
    // 300 spaces before the caret, one line feed and 300 copied spaces make 601.
    EXPECT_EQ(wide.CaretPos, 601);
}

TEST_F(EditTest, PageDownAndUpMoveByTheVisibleRows)
{
    std::string text;
    // Counting from 100 keeps every number at three digits and so every line at 9 bytes. Row k
    // then starts at 9 * k, and a caret in column 2 of it is at 9 * k + 2.
    for (int i = 0; i < 60; ++i)
        text += "line " + std::to_string(100 + i) + "\n";  // 9 bytes a line
    ASSERT_TRUE(view.Name(text.c_str()));
    // Whole rows that fit in the client area. The offsets below hold only while the text has more
    // than two such pages.
    const int page = view.GetClient().Y() / view.GetRowHeight();
    ASSERT_GT(page, 1);
    view.CaretPos = 2;
    Press(Qt::Key_PageDown);
    EXPECT_EQ(view.CaretPos, page * 9 + 2);
    EXPECT_EQ(view.ScrollPos(), 1);  // the caret's row is the last one visible
    // Shift keeps the place the caret left as the start of the selection; the PageUp without Shift
    // then drops the selection and still moves a full page.
    Press(Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(view.CaretPos, 2 * page * 9 + 2);
    EXPECT_EQ(view.SelFrom, page * 9 + 2);
    Press(Qt::Key_PageUp);
    EXPECT_EQ(view.CaretPos, page * 9 + 2);
    EXPECT_EQ(view.SelFrom, -1);
    // The first of these goes from row 1 * page to row 0; the second has nowhere to go and must
    // leave both the column and the scroll position as they are.
    Press(Qt::Key_PageUp);
    Press(Qt::Key_PageUp);  // stops at the first row
    EXPECT_EQ(view.CaretPos, 2);
    EXPECT_EQ(view.ScrollPos(), 0);
    Press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view.CaretPos, int(text.size()));
    // The last row ends up at the bottom of the view, so the top one is a page less than the row
    // count.
    EXPECT_EQ(view.ScrollPos(), view.GetRowCount() - page);
}

// Here the client height divided by the row height is 0. A page of no rows would leave PageDown
// stuck and the caret's row out of sight, so the view has to count at least one.
TEST_F(EditTest, AViewShorterThanARowShowsOneRow)
{
    TestTextView flat(300, 4);
    ASSERT_TRUE(flat.Name("one\ntwo\nthree\nfour\nfive"));
    ASSERT_LT(flat.GetClient().Y(), flat.GetRowHeight());
    QTest::keyClick(flat.Handle(), Qt::Key_PageDown);
    // "one\n" and "two\n" are four bytes each, so the rows begin at 4 and 8, and the view scrolls
    // along with the caret row by row.
    EXPECT_EQ(flat.CaretPos, 4);  // one row on, never none
    EXPECT_EQ(flat.ScrollPos(), 1);
    QTest::keyClick(flat.Handle(), Qt::Key_Down);
    EXPECT_EQ(flat.CaretPos, 8);
    EXPECT_EQ(flat.ScrollPos(), 2);
}

TEST_F(EditTest, TypedCharactersGoIntoTheCodePage)
{
    struct Case
    {
        int codePage;
        const char *typed;  // UTF-8
        std::string stored;
    } cases[] = {
        {0, "\xC3\xA9", "\xE9"},            // e acute, ISO-8859-1
        {0, "\xE2\x82\xAC", "?"},           // the euro sign is not in ISO-8859-1
        {11, "\xD0\xB6", "\xD6"},           // Cyrillic zhe in KOI8-R
        {11, "\xC3\xA9", "?"},              // KOI8-R has no e acute
        {2, "\xD0\xB6", "\xE6"},            // zhe in windows-1251
        {3, "\xE2\x82\xAC", "\x80"},        // the euro sign in windows-1252
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.typed);
        // Loads the text anew for each case, with the caret then put between the two letters, so
        // that a byte stored in the wrong place shows as well.
        ASSERT_TRUE(view.Name("ab"));
        view.SetCodePage(c.codePage);
        view.CaretPos = 1;
        TypeUnicode(QString::fromUtf8(c.typed));
        EXPECT_EQ(view.Name(), "a" + c.stored + "b");
        // The caret moves by the bytes stored, not by those of the UTF-8 input: the euro sign is
        // three bytes there but one in windows-1252, so the caret goes from 1 to 2.
        EXPECT_EQ(view.CaretPos, 1 + int(c.stored.size()));
    }
}

// Both keys must act through their key code, and the control character they may carry must never
// be inserted as text.
TEST_F(EditTest, DeleteAndBackspaceNeverTypeAByte)
{
    ASSERT_TRUE(view.Name("abc"));
    view.CaretPos = 1;
    // Some keyboards give Delete the text DEL, and Backspace BS.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, QString(QChar(0x7F)));
    QApplication::sendEvent(view.Handle(), &del);
    EXPECT_EQ(view.Name(), "ac");
    // The same character without the Delete key: it neither deletes nor types anything.
    TypeUnicode(QString(QChar(0x7F)));
    EXPECT_EQ(view.Name(), "ac");
    Press(Qt::Key_Backspace);
    EXPECT_EQ(view.Name(), "c");
    EXPECT_EQ(view.CaretPos, 0);
}

TEST_F(EditTest, CtrlHOpensTheReplaceDialogAndDeletesNothing)
{
    ASSERT_TRUE(view.Name("abc"));
    view.CaretPos = 2;
    // Ctrl+H carries the character 8, the same as Backspace. The event is built by hand to be sure
    // of that text, and the view has to go by the key and its modifier, or it would delete the
    // "b".
    QKeyEvent ctrlH(QEvent::KeyPress, Qt::Key_H, Qt::ControlModifier, QString(QChar(8)));
    QApplication::sendEvent(view.Handle(), &ctrlH);
    EXPECT_EQ(view.Name(), "abc");
    EXPECT_EQ(view.CaretPos, 2);
    EXPECT_TRUE(view.HasWindow());
}

TEST_F(EditTest, NotifiesEveryCaretMoveAndEdit)
{
    NotifyRecorder recorder;
    view.SetNotify(&recorder);
    ASSERT_TRUE(view.Name("ab"));
    // Drops whatever loading the text reported, so that only the keys below are counted.
    recorder.Codes.clear();
    Press(Qt::Key_Right);
    QTest::keyClick(view.Handle(), 'x');
    Press(Qt::Key_Right);
    Press(Qt::Key_Right);  // at the end: no move, no notification
    // The first Right gives one caret move. Typing "x" reports the changed text first and then the
    // caret's move past it. The second Right moves from 2 to 3, the end of "axb", and gives the
    // last code.
    EXPECT_EQ(recorder.Codes, (std::vector<int>{NOTIFY_CARET_MOVED, NOTIFY_TEXT_CHANGED, NOTIFY_CARET_MOVED,
                                                NOTIFY_CARET_MOVED}));
    // The recorder is local to this test and goes before the view, a member of the fixture, so the
    // view must not keep a pointer to it.
    view.SetNotify(nullptr);
}
}  // namespace
