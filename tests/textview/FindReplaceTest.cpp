// The find and replace dialogs over a text view, through their real buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "TextViewTestApp.h"
#include "textview/TextMotion.h"

namespace
{
class FindReplaceTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TextViewApp(); }
    void SetUp() override { view.SetNotify(&recorder); }

    // Opens the dialog with its key and fills it in.
    void Open(bool replace, const char *what, const char *with = "", bool matchCase = false,
              bool wholeWords = false)
    {
        QTest::keyClick(view.Handle(), replace ? Qt::Key_H : Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(view.HasWindow());
        dialog = view.Handle()->findChild<QDialog *>();
        ASSERT_NE(dialog, nullptr);
        Field("find")->setText(QString::fromUtf8(what));
        Field("replace")->setText(QString::fromUtf8(with));
        Box("Match &case")->setChecked(matchCase);
        Box("&Whole words only")->setChecked(wholeWords);
    }

    QLineEdit *Field(const char *name) { return dialog->findChild<QLineEdit *>(name); }

    QCheckBox *Box(const QString &text)
    {
        for (QCheckBox *box : dialog->findChildren<QCheckBox *>())
        {
            if (box->text() == text)
                return box;
        }
        ADD_FAILURE() << "no check box " << text.toStdString();
        return new QCheckBox(dialog);
    }

    QPushButton *Button(const QString &text)
    {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
        {
            if (b->text() == text && b->isVisible())
                return b;
        }
        return nullptr;
    }

    void Click(const QString &text)
    {
        QPushButton *button = Button(text);
        ASSERT_NE(button, nullptr) << text.toStdString();
        button->click();
    }

    std::string Status() { return dialog->findChild<QLabel *>("status")->text().toStdString(); }

    // The selection as [lo, hi), {-1, -1} for none.
    std::pair<int, int> Selected()
    {
        if (view.SelFrom < 0)
            return {-1, -1};
        return {std::min(view.SelFrom, view.SelTo), std::max(view.SelFrom, view.SelTo)};
    }

    int TextChanges()
    {
        return int(std::count(recorder.Codes.begin(), recorder.Codes.end(), NOTIFY_TEXT_CHANGED));
    }

    NotifyRecorder recorder;
    TestTextView view{400, 200};
    QDialog *dialog = nullptr;
};

TEST_F(FindReplaceTest, FindsFromTheCaretAndSelectsTheMatch)
{
    ASSERT_TRUE(view.Name("abc"));
    Open(false, "abc");
    Click("&Find Next");
    EXPECT_EQ(view.SelFrom, 0);  // the whole text, caret at 0
    EXPECT_EQ(view.SelTo, 3);
    EXPECT_EQ(view.CaretPos, 3);

    ASSERT_TRUE(view.Name("one Two two"));
    Click("&Find Next");
    EXPECT_EQ(view.SelFrom, -1);
    EXPECT_EQ(Status(), "Not found");
    Open(false, "two");
    Click("&Find Next");
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(view.SelFrom, 4);
    EXPECT_EQ(view.CaretPos, 7);
    Click("&Find Next");
    EXPECT_EQ(Selected(), std::make_pair(8, 11));  // on from the last match, up to the very end
    Click("&Find Next");
    EXPECT_EQ(Status(), "Not found");              // no wrapping round: nothing changes
    EXPECT_EQ(Selected(), std::make_pair(8, 11));
    EXPECT_EQ(view.CaretPos, 11);

    view.MoveCaret(0, false, false);
    Box("Match &case")->setChecked(true);
    Click("&Find Next");
    EXPECT_EQ(view.SelFrom, 8);
}

TEST_F(FindReplaceTest, NotFoundGoesWhenTheSearchChangesAndNothingIsAskedWithoutText)
{
    ASSERT_TRUE(view.Name("abc"));
    Open(false, "x");
    Click("&Find Next");
    EXPECT_EQ(Status(), "Not found");
    Field("find")->setText("b");
    EXPECT_EQ(Status(), "");
    Field("find")->setText("");
    EXPECT_FALSE(Button("&Find Next")->isEnabled());
    Open(true, "");
    for (const char *name : {"&Find Next", "&Replace", "Replace &All"})
        EXPECT_FALSE(Button(name)->isEnabled()) << name;
}

TEST_F(FindReplaceTest, FindsCharactersOfTheCodePage)
{
    ASSERT_TRUE(view.Name("x \xF0\xD2\xC9\xD7\xC5\xD4 y"));
    view.SetCodePage(KOI8R);
    Open(false, "\xD0\xB2\xD0\xB5\xD1\x82");  // "вет" in KOI8-R is D7 C5 D4
    Click("&Find Next");
    EXPECT_EQ(Selected(), std::make_pair(5, 8));
    ASSERT_TRUE(view.Name("a ? b"));
    Open(false, "\xE2\x82\xAC");  // KOI8-R has no euro sign: no match, not the '?'
    Click("&Find Next");
    EXPECT_EQ(view.SelFrom, -1);
    EXPECT_EQ(view.CaretPos, 0);
    EXPECT_EQ(Status(), "Not found");
}

// Whole words are what a double click selects: a match may not begin or end
// inside such a word.
TEST_F(FindReplaceTest, WholeWordsFollowTheDoubleClickRule)
{
    struct Case
    {
        const char *text;
        const char *what;
        int found;  // -1: none
    } cases[] = {
        {"cat concat", "cat", 0},             // the start of the text bounds a word
        {"concat cat", "cat", 7},             // and so does its end
        {"concat", "cat", -1},
        {"cats", "cat", -1},
        {"(cat)", "cat", 1},                  // punctuation ends words
        {"x.cat,y", "cat", 2},
        {"a-cat-b", "cat", 2},
        {"cat2 2cat cat", "cat", 10},         // digits belong to words
        {"cat_x _cat cat", "cat", 11},        // so do underscores
        {"CAT cat", "cat", 0},                // case still ignored
        {"x.cat y", ".cat", 1},               // a match may begin with a delimiter
        {"x.cat y", "x.c", -1},               // but not end inside a word
        {"a b", " ", 1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.what);
        ASSERT_TRUE(view.Name(c.text));
        Open(false, c.what, "", false, true);
        Click("&Find Next");
        EXPECT_EQ(view.SelFrom, c.found);
        EXPECT_EQ(Status(), c.found < 0 ? "Not found" : "");
        if (c.found >= 0 && std::string(c.what) == "cat")
        {
            // The word a double click on the match selects is the match.
            WordSpan word = WordAt(c.text, c.found + 1);
            EXPECT_EQ(std::make_pair(word.from, word.to), Selected());
        }
    }
}

TEST_F(FindReplaceTest, LettersOfTheCodePageBelongToWords)
{
    view.SetCodePage(WINDOWS1252);
    ASSERT_TRUE(view.Name("caf\xE9 \xE9t\xE9 caf"));  // "café été caf"
    Open(false, "caf", "", false, true);
    Click("&Find Next");
    EXPECT_EQ(Selected(), std::make_pair(9, 12));
    view.MoveCaret(0, false, false);
    Open(false, "\xC3\xA9t\xC3\xA9", "", false, true);  // "été"
    Click("&Find Next");
    EXPECT_EQ(Selected(), std::make_pair(5, 8));
}

TEST_F(FindReplaceTest, ReplaceReplacesTheSelectedMatchAndFindsTheNext)
{
    view.SetCodePage(WINDOWS1252);
    ASSERT_TRUE(view.Name("one two one two"));
    Open(true, "one", "\xC3\xA9");  // "é", E9 in the code page
    Click("&Replace");              // nothing selected yet: finds the first
    EXPECT_EQ(view.Name(), "one two one two");
    EXPECT_EQ(Selected(), std::make_pair(0, 3));
    Click("&Replace");
    EXPECT_EQ(view.Name(), "\xE9 two one two");
    EXPECT_EQ(Selected(), std::make_pair(6, 9));
    EXPECT_EQ(Status(), "");
    Click("&Replace");
    EXPECT_EQ(view.Name(), "\xE9 two \xE9 two");
    EXPECT_EQ(Status(), "Not found");  // no match after the last one
    EXPECT_EQ(view.CaretPos, 7);       // after the replacement, nothing selected
    EXPECT_EQ(view.SelFrom, -1);
    EXPECT_EQ(TextChanges(), 2);

    // A selection that is not a match is left alone.
    ASSERT_TRUE(view.Name("one two one"));
    view.SelFrom = 4;
    view.SelTo = 7;
    view.CaretPos = 4;
    Click("&Replace");
    EXPECT_EQ(view.Name(), "one two one");
    EXPECT_EQ(Selected(), std::make_pair(8, 11));
}

TEST_F(FindReplaceTest, ReplaceAllChangesTheTextOnce)
{
    struct Case
    {
        const char *text, *what, *with;
        bool wholeWords;
        const char *after;
        const char *status;
        int caret;
    } cases[] = {
        {"a cat concat cat_x (cat)", "cat", "dog", true, "a dog concat cat_x (dog)", "Replaced 2", 23},
        {"a cat concat cat_x (cat)", "cat", "dog", false, "a dog condog dog_x (dog)", "Replaced 4", 23},
        {"aaa", "a", "aa", false, "aaaaaa", "Replaced 3", 6},  // the inserted text is not searched again
        {"aaa", "a", "aa", true, "aaa", "Not found", 0},
        {"xAx", "a", "", false, "xx", "Replaced 1", 1},
        {"line one\nline two", "line ", "", false, "one\ntwo", "Replaced 2", 4},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.what);
        ASSERT_TRUE(view.Name(c.text));
        recorder.Codes.clear();
        Open(true, c.what, c.with, false, c.wholeWords);
        Click("Replace &All");
        EXPECT_EQ(view.Name(), c.after);
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(view.CaretPos, c.caret);
        EXPECT_EQ(TextChanges(), std::string(c.text) == c.after ? 0 : 1);
    }
}

TEST_F(FindReplaceTest, ReplaceAllLeavesTheRowsAndLinksOfTheNewText)
{
    std::string text = "see http://a.example/x and";
    for (int i = 0; i < 60; ++i)
        text += " x";
    ASSERT_TRUE(view.Name(text.c_str()));
    Open(true, "x", "word", false, true);
    Click("Replace &All");
    EXPECT_EQ(Status(), "Replaced 61");
    TestTextView whole{400, 200};
    ASSERT_TRUE(whole.Name(view.Name().c_str()));
    ASSERT_GT(whole.GetRows().size(), 3u);
    ASSERT_EQ(view.GetRows().size(), whole.GetRows().size());
    for (std::size_t k = 0; k < whole.GetRows().size(); ++k)
    {
        EXPECT_EQ(view.GetRows()[k].RowStart, whole.GetRows()[k].RowStart) << k;
        EXPECT_EQ(view.GetRows()[k].RowLen, whole.GetRows()[k].RowLen) << k;
    }
    ASSERT_EQ(view.RunCount(), 1u);
    EXPECT_EQ(view.RunAt(4)->RunLen, 21);  // "/" ends a word: the link's x was one too
}
}  // namespace
