// Input methods (IBus, Fcitx, dead keys, compose) typing into a text view:
// their events and queries sent to the view's real widget, as Qt's platform
// input context sends them.
#include <gtest/gtest.h>

#include <string>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QTest>
#include <QWidget>

#include "TextViewTestApp.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GFont.h"
#include "zul/gui/ZulColour.h"

namespace
{
class InputMethodTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TextViewApp(); }

    void Send(const char *commit, const char *preedit = "", int replaceFrom = 0, int replaceLength = 0,
              QList<QInputMethodEvent::Attribute> attributes = {})
    {
        QInputMethodEvent event(QString::fromUtf8(preedit), attributes);
        event.setCommitString(QString::fromUtf8(commit), replaceFrom, replaceLength);
        QCoreApplication::sendEvent(view.Handle(), &event);
    }

    QVariant Query(Qt::InputMethodQuery query)
    {
        QInputMethodQueryEvent event(query);
        QCoreApplication::sendEvent(view.Handle(), &event);
        return event.value(query);
    }

    void Place(int caret, int selFrom = -1, int selTo = -1)
    {
        view.CaretPos = caret;
        view.SelFrom = selFrom;
        view.SelTo = selTo;
    }

    // The pixels of the caret's row from x on that are not background.
    int InkRightOf(int x)
    {
        GMemDC dc(view.X(), view.Y(), 32);
        view.OnPaint(&dc);
        int index = 0;
        view.RowAt(view.CaretPos, &index);
        const COLOUR base = Rgb24(0xFF, 0xFF, 0xFF);
        int ink = 0;
        for (int y = index * view.GetRowHeight(); y < (index + 1) * view.GetRowHeight(); ++y)
            for (int px = x; px < view.X(); ++px)
                ink += dc.Get24(px, y) != base;
        return ink;
    }

    int CaretX()
    {
        const GTextLine *row = view.RowAt(view.CaretPos);
        const std::string text = view.Name();
        return view.GetLeftMargin() +
               view.MeasureRun(view.GetFont(), text.c_str() + row->RowStart, view.CaretPos - row->RowStart, 0);
    }

    TestTextView view{300, 100};
};

TEST_F(InputMethodTest, TheViewTakesInputMethods)
{
    EXPECT_TRUE(view.Handle()->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_TRUE(Query(Qt::ImEnabled).toBool());
}

TEST_F(InputMethodTest, CommitsGoInAtTheCaretInTheCodePage)
{
    struct Case
    {
        int codePage;
        const char *text;
        int caret, selFrom, selTo;
        std::string commit, after;
        int caretAfter;
    } cases[] = {
        {0, "ab", 1, -1, -1, "\xC3\xA9", "a\xE9" "b", 2},        // a dead key's é, ISO-8859-1 without a code page
        {WINDOWS1252, "ab", 2, -1, -1, "\xE2\x82\xAC", "ab\x80", 3},  // the euro sign is 80 there
        {KOI8R, "ab", 1, -1, -1, Utf8Hello, std::string("a") + Koi8Hello + "b", 7},
        {KOI8R, "ab", 2, -1, -1, "\xE2\x82\xAC", "ab?", 3},      // a character the code page lacks
        {0, "abcd", 3, 1, 3, "X", "aXd", 2},                     // over the selection
        {0, "ab", 1, -1, -1, "x\r\ny", "ax\nyb", 4},             // line ends as the view keeps them
        {0, "ab", 1, -1, -1, "", "ab", 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.commit);
        view.SetCodePage(c.codePage);
        ASSERT_TRUE(view.Name(c.text));
        Place(c.caret, c.selFrom, c.selTo);
        Send(c.commit.c_str());
        EXPECT_EQ(view.Name(), c.after);
        EXPECT_EQ(view.CaretPos, c.caretAfter);
        EXPECT_EQ(view.SelFrom, c.commit.empty() ? c.selFrom : -1);
    }
}

TEST_F(InputMethodTest, ACommitMayReplaceTextRoundTheCaret)
{
    struct Case
    {
        int from, length;
        const char *after;
        int caret;
    } cases[] = {
        {-2, 2, "xZcd", 2},   // the two bytes before the caret
        {0, 1, "xabZd", 4},   // the byte after it
        {-2, 0, "xZabcd", 2}, // nothing taken out: put in before the caret
        {-9, 2, "Zbcd", 1},   // clamped to the text
        {1, 9, "xabcZ", 5},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + "," + std::to_string(c.length));
        ASSERT_TRUE(view.Name("xabcd"));
        Place(3);
        Send("Z", "", c.from, c.length);
        EXPECT_EQ(view.Name(), c.after);
        EXPECT_EQ(view.CaretPos, c.caret);
    }
}

TEST_F(InputMethodTest, ThePreeditIsDrawnAtTheCaretUntilTheCommitReplacesIt)
{
    ASSERT_TRUE(view.Name("ab"));
    Place(2);
    const int x = CaretX();
    ASSERT_EQ(InkRightOf(x + 2), 0);
    Send("", "ni", 0, 0, {{QInputMethodEvent::Cursor, 2, 1, QVariant()}});
    EXPECT_EQ(view.Name(), "ab");  // drawn, not inserted
    EXPECT_EQ(view.GetPreedit(), "ni");
    EXPECT_EQ(view.CaretPos, 2);
    EXPECT_GT(InkRightOf(x + 2), 0);

    Send("\xC3\xA9");  // the commit, the preedit gone with it
    EXPECT_EQ(view.Name(), "ab\xE9");
    EXPECT_EQ(view.GetPreedit(), "");
    EXPECT_EQ(InkRightOf(CaretX() + 2), 0);
}

TEST_F(InputMethodTest, AClickOrTheFocusGoingEndsTheComposition)
{
    ASSERT_TRUE(view.Name("abc"));
    Send("", "ni");
    ASSERT_EQ(view.GetPreedit(), "ni");
    // No input method here commits it: what was being composed is dropped.
    QTest::mouseClick(view.Handle(), Qt::LeftButton, {}, QPoint(view.GetLeftMargin() + 1, 2));
    EXPECT_EQ(view.GetPreedit(), "");
    EXPECT_EQ(view.Name(), "abc");
    Send("", "ni");
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(view.Handle(), &out);
    EXPECT_EQ(view.GetPreedit(), "");
    EXPECT_EQ(view.Name(), "abc");
}

TEST_F(InputMethodTest, QueriesGiveTheCaretAndTheTextRoundIt)
{
    view.SetCodePage(KOI8R);
    ASSERT_TRUE(view.Name((std::string("first\nsay ") + Koi8Hello + " now\nlast").c_str()));
    Place(16, 10, 16);  // the Cyrillic word selected, the caret after it
    EXPECT_EQ(Query(Qt::ImSurroundingText).toString().toStdString(), std::string("say ") + Utf8Hello + " now");
    EXPECT_EQ(Query(Qt::ImCursorPosition).toInt(), 10);  // characters, not bytes of UTF-8
    EXPECT_EQ(Query(Qt::ImAnchorPosition).toInt(), 4);
    EXPECT_EQ(Query(Qt::ImCurrentSelection).toString().toStdString(), Utf8Hello);

    const QRect caret = Query(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(caret.left(), CaretX());
    EXPECT_EQ(caret.top(), view.GetRowHeight());  // the second row
    EXPECT_EQ(caret.height(), view.GetRowHeight());
    // While composing, the caret is the preedit's.
    Send("", "ni", 0, 0, {{QInputMethodEvent::Cursor, 1, 1, QVariant()}});
    EXPECT_GT(Query(Qt::ImCursorRectangle).toRect().left(), caret.left());

    Place(0);  // at the start of the text, nothing selected
    EXPECT_EQ(Query(Qt::ImSurroundingText).toString().toStdString(), "first");
    EXPECT_EQ(Query(Qt::ImCursorPosition).toInt(), 0);
    EXPECT_EQ(Query(Qt::ImAnchorPosition).toInt(), 0);
    Place(6);  // at the start of a line after a newline
    EXPECT_EQ(Query(Qt::ImCursorPosition).toInt(), 0);
    Place(5);  // at the end of the first line
    EXPECT_EQ(Query(Qt::ImSurroundingText).toString().toStdString(), "first");
    EXPECT_EQ(Query(Qt::ImCursorPosition).toInt(), 5);
}
}  // namespace
