// The modal and modeless dialogs: choosers, one-line input, find and replace.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "gui/WhenShown.h"

#include "GuiTestApp.h"
#include "zul/gui/GFileSelect.h"
#include "zul/gui/GFindReplace.h"
#include "zul/gui/GInput.h"
#include "zul/gui/GView.h"

namespace
{
// Runs act on the modal dialog once it is up.
template <class Dialog, class Act>
void WhenModalShown(Act act)
{
    // qobject_cast gives null both while no modal widget is up and while the active one is of
    // another class, so the static_cast below relies on this probe having matched.
    WhenShown([] { return qobject_cast<Dialog *>(QApplication::activeModalWidget()); },
              [act](QWidget *dialog) { act(static_cast<Dialog *>(dialog)); });
}

// Stands in for a part that can be searched. Both vectors grow by one for each request, so the
// same index in each describes the same search.
class Finder : public GFindReplace
{
public:
    std::vector<std::string> asked;
    std::vector<bool> caseFlags;
    bool OnFindNext() override
    {
        asked.emplace_back(FindStr());
        caseFlags.push_back(CaseSensitive());
        return true;
    }
};
}  // namespace

TEST(GFileSelect, FolderChooserStartsAtThePresetAndGivesTheChoice)
{
    TestApp();
    GFileSelect select;
    select.Name(TARVEL_TEST_DATA);
    // QFileDialog makes accept protected, so the call goes through the QDialog base, where it is
    // public. The handler has to be set up before OpenFolder, which does not return until the
    // dialog closes.
    WhenModalShown<QFileDialog>([](QFileDialog *d) { static_cast<QDialog *>(d)->accept(); });
    ASSERT_TRUE(select.OpenFolder());
    EXPECT_EQ(QFileInfo(select.Name()).canonicalFilePath(), QFileInfo(TARVEL_TEST_DATA).canonicalFilePath());
}

TEST(GFileSelect, CancelKeepsTheOldName)
{
    TestApp();
    GFileSelect select;
    select.Name("/tmp");
    WhenModalShown<QFileDialog>([](QFileDialog *d) { d->reject(); });
    EXPECT_FALSE(select.Open());
    EXPECT_STREQ(select.Name(), "/tmp");
}

TEST(GInput, GivesTheEnteredText)
{
    TestApp();
    GInput input(nullptr, "", "Goto line:", "Text");
    WhenModalShown<QInputDialog>([](QInputDialog *d) {
        EXPECT_EQ(d->labelText(), "Goto line:");
        d->setTextValue("42");
        d->accept();
    });
    ASSERT_EQ(input.DoModal(), 1);
    EXPECT_STREQ(input.GetStr(), "42");
    // The second DoModal needs a handler of its own. Cancelling must give 0, not the 1 of the
    // accepted run.
    WhenModalShown<QInputDialog>([](QInputDialog *d) { d->reject(); });
    EXPECT_EQ(input.DoModal(), 0);
}

TEST(GFindReplace, FindNextHandsTheDialogsFieldsToThePart)
{
    TestApp();
    Finder finder;
    EXPECT_FALSE(finder.HasWindow());
    finder.OpenFind();
    ASSERT_TRUE(finder.HasWindow());
    auto dialogs = QApplication::topLevelWidgets();
    QDialog *dialog = nullptr;
    for (QWidget *w : dialogs)
    {
        // topLevelWidgets lists hidden windows and those of other origin too, so class, visibility
        // and title together pick out the find dialog.
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->windowTitle() == "Find")
            dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit *>()->setText("needle");
    dialog->findChild<QCheckBox *>()->setChecked(true);  // Match case comes first
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
    {
        // The ampersand that marks the shortcut is part of the button's text. click runs its
        // handlers before it returns, so the results can be checked without handling events in
        // between.
        if (b->text() == "&Find Next")
            b->click();
    }
    EXPECT_EQ(finder.asked, std::vector<std::string>{"needle"});
    EXPECT_EQ(finder.caseFlags, std::vector<bool>{true});
}
