// The dialog resources: every control the program looks up is there, of the
// right kind, and the layout keeps the controls tidy when the page resizes.
#include <string>
#include <vector>

#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>

#include "GuiTestApp.h"
#include "gui/FifoTrap.h"
#include "zul/gui/GButton.h"
#include "zul/gui/GCheckBox.h"
#include "zul/gui/GCombo.h"
#include "zul/gui/GEdit.h"
#include "zul/gui/GList.h"
#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/GText.h"
#include "zul/gui/GWindow.h"

namespace
{
enum class Kind { EDIT, BUTTON, CHECKBOX, LABEL, LIST, COMBO };

// One control that a dialog must hold. The lookup goes by id alone over the whole window, so an id
// may occur only once across the three dialogs.
struct Expected
{
    int dialog;
    int id;
    Kind kind;
};

const std::vector<Expected> Controls = {
    {1, 3, Kind::EDIT},      {1, 4, Kind::BUTTON},    {1, 5, Kind::CHECKBOX}, {1, 6, Kind::CHECKBOX},
    {1, 7, Kind::BUTTON},    {1, 8, Kind::LIST},      {1, 11, Kind::LABEL},   {1, 12, Kind::BUTTON},
    {1, 13, Kind::BUTTON},
    {13, 15, Kind::EDIT},    {13, 16, Kind::BUTTON},  {13, 18, Kind::EDIT},   {13, 19, Kind::COMBO},
    {13, 20, Kind::BUTTON},  {22, 24, Kind::EDIT},    {22, 25, Kind::CHECKBOX}, {22, 26, Kind::CHECKBOX},
    {22, 28, Kind::EDIT},    {22, 31, Kind::EDIT},    {22, 32, Kind::BUTTON}, {22, 34, Kind::EDIT},
    {22, 35, Kind::BUTTON},  {22, 36, Kind::CHECKBOX}, {22, 37, Kind::EDIT},  {22, 38, Kind::LABEL},
};

// A null view gives false for each kind, since dynamic_cast of null is null. The return after the
// switch covers a value that is no enumerator.
bool IsKind(GView *v, Kind kind)
{
    switch (kind)
    {
    case Kind::EDIT: return dynamic_cast<GEdit *>(v) != nullptr;
    case Kind::BUTTON: return dynamic_cast<GButton *>(v) != nullptr;
    case Kind::CHECKBOX: return dynamic_cast<GCheckBox *>(v) != nullptr;
    case Kind::LABEL: return dynamic_cast<GText *>(v) != nullptr;
    case Kind::LIST: return dynamic_cast<GList *>(v) != nullptr;
    case Kind::COMBO: return dynamic_cast<GCombo *>(v) != nullptr;
    }
    return false;
}

// A window with the three dialog pages, as the main window builds them.
struct DialogWindow
{
    GWindow window;
    GTabView *tabs = new GTabView(10);
    // Index 0 holds dialog 1, index 1 dialog 13 and index 2 dialog 22. The test that checks the
    // parents of the controls depends on this order.
    GTabPage *pages[3] = {};

    DialogWindow()
    {
        window.SetPos(GRegion(50, 50, 650, 500));
        const int ids[3] = {1, 13, 22};
        for (int i = 0; i < 3; ++i)
        {
            pages[i] = tabs->Append(("page " + std::to_string(i)).c_str());
            // An ASSERT would not compile here, because it returns from the function and a
            // constructor cannot do that in the form the macro uses. A failed load is therefore
            // recorded and the building goes on.
            EXPECT_TRUE(pages[i]->AppendDialogFromResource(ids[i]));
        }
        tabs->Attach(&window);
        window.Create();
        PumpEvents(20);
    }
};

// No two controls of a page overlap, and each lies inside its page.
void ExpectTidy(GTabPage *page)
{
    GRegion bounds = page->GetClient();
    // Each control is compared with those placed before it, which covers every pair once: four
    // controls take 0 + 1 + 2 + 3 = 6 comparisons.
    std::vector<GRegion> placed;
    for (GView *c : page->Children())
    {
        GRegion r = c->GetPos();
        EXPECT_TRUE(r.Valid()) << "control " << c->GetId();
        EXPECT_GE(r.x1, bounds.x1);
        EXPECT_GE(r.y1, bounds.y1);
        EXPECT_LE(r.x2, bounds.x2) << "control " << c->GetId();
        EXPECT_LE(r.y2, bounds.y2) << "control " << c->GetId();
        for (const GRegion &other : placed)
            EXPECT_FALSE(r.Overlap(&other)) << "control " << c->GetId();
        placed.push_back(r);
    }
}
}  // namespace

TEST(GDialogResource, EveryControlIsThereWithItsKind)
{
    TestApp();
    DialogWindow w;
    for (const Expected &e : Controls)
    {
        GView *c = w.window.FindControl(e.id);
        // This has to stop the test, since the checks below call through the pointer.
        ASSERT_NE(c, nullptr) << "dialog " << e.dialog << " control " << e.id;
        EXPECT_TRUE(IsKind(c, e.kind)) << "control " << e.id;
        int page = e.dialog == 1 ? 0 : e.dialog == 13 ? 1 : 2;
        EXPECT_EQ(c->GetParent(), w.pages[page]) << "control " << e.id;
    }
}

TEST(GDialogResource, UnknownDialogLeavesThePageEmpty)
{
    TestApp();
    GTabView tabs;
    GTabPage *page = tabs.Append("empty");
    // 2 is not among the dialogs loaded above. The failure must be reported by the return value
    // and leave no half-built controls behind.
    EXPECT_FALSE(page->AppendDialogFromResource(2));
    EXPECT_TRUE(page->Children().empty());
}

TEST(GDialogResource, ControlsStayTidyWhenTheWindowIsResized)
{
    TestApp();
    DialogWindow w;
    // The window starts about 600 by 450, shrinks, grows to about 1200 by 900 and then shrinks
    // below the first size, so the layout has to recover from a large size as well as reach it.
    for (GRegion size : {GRegion(50, 50, 450, 450), GRegion(50, 50, 1250, 950), GRegion(50, 50, 350, 300)})
    {
        w.window.SetPos(size);
        for (int i = 0; i < 3; ++i)
        {
            // Each page is brought to the front and its events handled before it is measured, so
            // the positions are those of a page that is shown at the new size.
            w.tabs->Value(i);
            PumpEvents(10);
            ExpectTidy(w.pages[i]);
        }
    }
}

TEST(GDialogResource, ResultListTakesTheRoomLeftAndStaysStretched)
{
    TestApp();
    DialogWindow w;
    w.tabs->Value(0);
    GView *list = w.window.FindControl(8);
    ASSERT_NE(list, nullptr);
    // One width is below the starting 600 and one above it, so the list has to follow the window
    // in both directions.
    for (int width : {400, 900})
    {
        w.window.SetPos(GRegion(50, 50, 50 + width, 550));
        PumpEvents(10);
        // The right and bottom corners of a region are inclusive. On a page 400 pixels wide the
        // last column is 399, so the list must end at 400 - 1 - 9 = 390, and likewise for the
        // height.
        GRegion page = w.pages[0]->GetPos();
        GRegion l = list->GetPos();
        // Stretched to 9 pixels from the page's right and bottom edges.
        EXPECT_EQ(l.x2, page.X() - 1 - 9);
        EXPECT_EQ(l.y2, page.Y() - 1 - 9);
        // SetPos on a control placed by the layout changes nothing.
        list->SetPos(GRegion(l.x1, l.y1, l.x1 + 10, l.y1 + 10));
        EXPECT_EQ(list->GetPos(), l);
    }
}

TEST(GDialogResource, StatusLabelsStartEmptyAndTakeTexts)
{
    TestApp();
    DialogWindow w;
    // These are the two controls listed as labels in the table above, one on the first page and
    // one on the last.
    for (int id : {11, 38})
    {
        EXPECT_EQ(w.window.GetCtrlName(id), std::optional<std::string>(""));
        w.window.SetCtrlName(id, "Finished");
        EXPECT_EQ(w.window.GetCtrlName(id), std::optional<std::string>("Finished"));
    }
    // An id without a control gives no value at all, which keeps it apart from a label whose text
    // is empty.
    EXPECT_EQ(w.window.GetCtrlName(999), std::nullopt);
}

// A status shows file names and share addresses, which may hold markup: it
// stays text, and an image it names is never read.
TEST(GDialogResource, StatusLabelsShowMarkupAsText)
{
    TestApp();
    // Declared before the window, so it is destroyed after it: a read started while the window
    // closes would still be let go.
    FifoTrap fifo;
    ASSERT_TRUE(fifo.Made());
    DialogWindow w;
    // Read as rich text, this would be bold and would load an image from the FIFO. The path is
    // quoted so that it would be taken whole.
    const std::string status = "<b>smb://host/<img src=\"" + fifo.Path() + "\"></b>";
    w.window.SetCtrlName(11, status.c_str());
    auto *label = qobject_cast<QLabel *>(w.window.FindControl(11)->Handle());
    ASSERT_NE(label, nullptr);
    PumpEvents(20);
    // Rendering here forces any image to be loaded before the check. A blocking reader gets its
    // end of file only after the trap has noted the opening, so Opened is up to date once grab
    // returns.
    label->grab();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_FALSE(fifo.Opened()) << "the label read the file its text names";
}
