// The main window on the offscreen platform: start-up from the settings file,
// the menu, the pages and what is written back when the window closes.
#include "app/SettingsFile.h"
#include "app/TarvelFixture.h"

#include "core/TempDir.h"
#include "magnifier/GZoom.h"
#include "magnifier/WaylandScreen.h"
#include "thumbs/GThumbView.h"
#include "zul/gui/GCombo.h"
#include "zul/gui/GList.h"
#include "zul/gui/GMenu.h"
#include "zul/gui/GMenuItem.h"
#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/GText.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>

#include <fstream>

namespace {

using TarvelTest = TarvelFixture;

// Names of the ticked zoom items in menu order. Slots past the last level are null and are
// skipped.
std::vector<std::string> CheckedZoomItems(Tarvel *window)
{
    std::vector<std::string> checked;
    for (GMenuItem *item : window->ZoomItems)
        if (item && item->Checked())
            checked.push_back(item->Name());
    return checked;
}

// A separator becomes "-", so one comparison covers order, texts and grouping of a menu.
std::vector<std::string> ActionTexts(const QList<QAction *> &actions)
{
    std::vector<std::string> texts;
    for (QAction *action : actions)
        texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return texts;
}

// GRegion takes corners here, while the file holds position and size: 200,200 to 600,600 is stored
// as cx 400 and cy 400. Zoom 8 is the fourth level after 2, 4 and 6, hence index 3.
TEST_F(TarvelTest, FirstStartWithoutSettingsFileUsesTheDefaults)
{
    Tarvel *window = Open();
    EXPECT_EQ(window->GetPos(), GRegion(200, 200, 600, 600));
    EXPECT_EQ(window->Name(), "Tarvel");
    EXPECT_EQ(window->Zoom, 8);
    EXPECT_EQ(window->ZoomIndex, 3);
    EXPECT_EQ(CheckedZoomItems(window), std::vector<std::string>{"8x"});
    ASSERT_TRUE(window->GridItem && window->OnTopItem && window->UpdateItem);
    EXPECT_FALSE(window->GridItem->Checked());
    EXPECT_FALSE(window->OnTopItem->Checked());
    EXPECT_FALSE(window->UpdateItem->Checked());
    EXPECT_FALSE(window->GetAlwaysOnTop());
    ASSERT_NE(window->Tabs, nullptr);
    EXPECT_EQ(window->Tabs->Value(), 0);
    EXPECT_EQ(window->Resize->FileLength, -1);

    Close();
    // Switches are stored only once changed.
    Values expected{{"x", 200}, {"y", 200}, {"cx", 400}, {"cy", 400}, {"Zoom", 8}, {"DefTab", 0}, {"Grid", Absent}};
    // StoredSettings looks up the keys of expected, so Grid passes as Absent only if close left it
    // out of the file.
    EXPECT_EQ(StoredSettings(expected), expected);
}

TEST_F(TarvelTest, MenuTreeInOrder)
{
    Tarvel *window = Open();
    ASSERT_TRUE(window->Menu && window->Menu->Bar());
    QList<QAction *> menus = window->Menu->Bar()->actions();
    ASSERT_EQ(ActionTexts(menus), (std::vector<std::string>{"&File", "&Help"}));
    EXPECT_EQ(ActionTexts(menus[0]->menu()->actions()),
              (std::vector<std::string>{"Grid Lines", "Always on top", "Update view every second", "-",
                                        "2x", "4x", "6x", "8x", "12x", "16x", "-", "E&xit"}));
    EXPECT_EQ(ActionTexts(menus[1]->menu()->actions()), std::vector<std::string>{"&About"});
    // Command ids run from 200 in step with the slots, so slot i answers to 200 + i; the two slots
    // after the six levels stay null.
    for (int i = 0; i < 6; ++i) {
        ASSERT_NE(window->ZoomItems[i], nullptr);
        EXPECT_EQ(window->ZoomItems[i]->GetId(), 200 + i);
    }
    EXPECT_EQ(window->ZoomItems[6], nullptr);
    EXPECT_EQ(window->ZoomItems[7], nullptr);
    EXPECT_EQ(window->Menu->FindItem(105)->Name(), std::string("E&xit"));
    EXPECT_EQ(window->Menu->FindItem(901)->Name(), std::string("&About"));
}

// Controls are made when their page is first shown, so the test selects a page before it looks for
// that page's splitter or numbered controls.
TEST_F(TarvelTest, SixPagesWithTheirControlsAndStartingValues)
{
    Tarvel *window = Open();
    GTabView *tabs = window->Tabs;
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetId(), 10);
    const char *names[] = {"Screen", "View", "File Search", "Text Search/Replace", "Thumbs", "Resize"};
    ASSERT_EQ(tabs->GetTabs(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(tabs->TabAt(i)->Name(), names[i]);
    EXPECT_EQ(window->Magnifier->Page, tabs->TabAt(0));
    EXPECT_EQ(window->Inspector->Page, tabs->TabAt(1));
    EXPECT_EQ(window->Search->Page, tabs->TabAt(2));
    EXPECT_EQ(window->Replace->Page, tabs->TabAt(3));
    EXPECT_EQ(window->Thumbs->Page, tabs->TabAt(4));

    ASSERT_NE(window->Magnifier->ColourLabel, nullptr);
    EXPECT_EQ(window->Magnifier->ColourLabel->GetId(), 100);
    EXPECT_EQ(window->Magnifier->Page->FindControl(100), window->Magnifier->ColourLabel);  // its text is the magnifier's
    tabs->Value(PAGE_VIEW);
    EXPECT_NE(window->Inspector->Splitter, nullptr);

    // Every control a handler looks up is there, on its page, once it was shown.
    struct PageControls
    {
        int page;
        std::vector<int> ids;
    };
    const PageControls pages[] = {
        {2, {3, 4, 5, 6, 7, 8, 11, 12}},
        {3, {24, 25, 26, 28, 31, 32, 34, 35, 36, 37, 38}},
        {5, {15, 16, 18, 19, 20}},
    };
    for (const PageControls &p : pages) {
        tabs->Value(p.page);
        for (int id : p.ids)
            EXPECT_NE(tabs->TabAt(p.page)->FindControl(id), nullptr) << "page " << p.page << " control " << id;
    }

    ASSERT_NE(window->Search->Results, nullptr);
    EXPECT_EQ(window->Search->Results, window->Search->Page->FindControl(8));
    EXPECT_EQ(window->Search->Results->GetColumns(), 3);
    EXPECT_EQ(window->Search->Status, window->Search->Page->FindControl(11));

    EXPECT_EQ(window->GetCtrlValue(25), 1);
    EXPECT_EQ(window->GetCtrlValue(26), 1);
    EXPECT_EQ(window->GetCtrlName(34), "*.cpp *.h");
    EXPECT_EQ(window->GetCtrlName(37), ".bak");

    auto *units = dynamic_cast<GCombo *>(window->FindControl(19));
    ASSERT_NE(units, nullptr);
    ASSERT_EQ(units->Length(), 4);
    const char *unitNames[] = {"bytes", "KB", "MB", "GB"};
    // Name gives the text of the selected entry, so each unit is selected in turn before it is
    // compared.
    for (int i = 0; i < 4; ++i) {
        units->Index(i);
        EXPECT_EQ(units->Name(), unitNames[i]);
    }
}

// Position and size become corners, 10 + 300 = 310 and 20 + 250 = 270, and must turn back into the
// same four numbers at close.
TEST_F(TarvelTest, StoredPositionIsTheWindowRectangleAndIsWrittenBackUnchanged)
{
    Values position{{"x", 10}, {"y", 20}, {"cx", 300}, {"cy", 250}};
    StoreSettings(position);
    EXPECT_EQ(Open()->GetPos(), GRegion(10, 20, 310, 270));
    Close();
    EXPECT_EQ(StoredSettings(position), position);
}

// A value outside the levels is kept as the zoom but matches no menu item, so the index is -1 and
// nothing is ticked.
TEST_F(TarvelTest, StoredZoomThatIsNoLevelChecksNothingUntilALevelIsChosen)
{
    StoreSettings({{"Zoom", 3}});
    Tarvel *window = Open();
    EXPECT_EQ(window->Zoom, 3);
    EXPECT_EQ(window->ZoomIndex, -1);
    EXPECT_TRUE(CheckedZoomItems(window).empty());

    // 201 is 200 + 1, so it picks index 1, the 4x level.
    window->OnCommand(201, 0, nullptr);
    EXPECT_EQ(window->Zoom, 4);
    EXPECT_EQ(window->ZoomIndex, 1);
    EXPECT_EQ(CheckedZoomItems(window), std::vector<std::string>{"4x"});
    EXPECT_EQ(InStore(window->Settings, "Zoom"), 3) << "the zoom reaches the store only at close";

    window->OnCommand(205, 0, nullptr);
    window->OnCommand(205, 0, nullptr);
    EXPECT_EQ(CheckedZoomItems(window), std::vector<std::string>{"16x"});
    window->OnCommand(206, 0, nullptr);  // no seventh level
    EXPECT_EQ(window->Zoom, 16);
    Close();
    // The 0 is not compared; StoredValues uses just the key.
    EXPECT_EQ(StoredSettings({{"Zoom", 0}}), (Values{{"Zoom", 16}}));
}

// Values below 1 fall back to 8 at index 3. A 1 is accepted though no level has it, giving index
// -1, while 12 and 16 land on indexes 4 and 5. The window is closed inside the loop because
// closing writes the settings file, which would otherwise overwrite the next case's value.
TEST_F(TarvelTest, StoredZoomBelowOneBecomesEight)
{
    struct ZoomCase
    {
        int stored, zoom, index;
    };
    const ZoomCase cases[] = {{0, 8, 3}, {-4, 8, 3}, {1, 1, -1}, {12, 12, 4}, {16, 16, 5}};
    for (const ZoomCase &c : cases) {
        StoreSettings({{"Zoom", c.stored}});
        Tarvel *window = Open();
        EXPECT_EQ(window->Zoom, c.zoom) << c.stored;
        EXPECT_EQ(window->ZoomIndex, c.index) << c.stored;
        Close();
    }
}

// Commands 100, 101 and 102 flip grid, on-top and update. The first run turns them on and checks
// both the running store and the file through a restart; the second turns them off, which must
// store 0 rather than drop the keys.
TEST_F(TarvelTest, SwitchesAreStoredWhenToggledAndComeBackAtTheNextStart)
{
    Tarvel *window = Open();
    window->OnCommand(100, 0, nullptr);
    window->OnCommand(101, 0, nullptr);
    window->OnCommand(102, 0, nullptr);
    EXPECT_TRUE(window->GridItem->Checked());
    EXPECT_TRUE(window->OnTopItem->Checked());
    EXPECT_TRUE(window->UpdateItem->Checked());
    EXPECT_TRUE(window->GetAlwaysOnTop());
    EXPECT_EQ(InStore(window->Settings, "Grid"), 1);
    EXPECT_EQ(InStore(window->Settings, "AlwaysOnTop"), 1);
    EXPECT_EQ(InStore(window->Settings, "Update"), 1);
    Close();

    window = Open();
    EXPECT_TRUE(window->GridItem->Checked());
    EXPECT_TRUE(window->OnTopItem->Checked());
    EXPECT_TRUE(window->UpdateItem->Checked());
    EXPECT_TRUE(window->GetAlwaysOnTop()) << "topmost again at once";

    window->OnCommand(100, 0, nullptr);
    window->OnCommand(101, 0, nullptr);
    window->OnCommand(102, 0, nullptr);
    EXPECT_FALSE(window->GetAlwaysOnTop());
    Close();
    Values off{{"Grid", 0}, {"AlwaysOnTop", 0}, {"Update", 0}};
    EXPECT_EQ(StoredSettings(off), off);
}

TEST_F(TarvelTest, GridTwiceStoresOff)
{
    Tarvel *window = Open();
    window->OnCommand(100, 0, nullptr);
    window->OnCommand(100, 0, nullptr);
    EXPECT_FALSE(window->GridItem->Checked());
    EXPECT_EQ(InStore(window->Settings, "Grid"), 0);
}

// The page goes through the file: the first window writes 3 at close and the second starts from
// it.
TEST_F(TarvelTest, SelectedPageIsSelectedAtTheNextStart)
{
    Tarvel *window = Open();
    window->Tabs->Value(3);
    Close();
    EXPECT_EQ(StoredSettings({{"DefTab", 0}}), (Values{{"DefTab", 3}}));
    EXPECT_EQ(Open()->Tabs->Value(), 3);
    Close();

    // A page index that no page has leaves the first page selected.
    for (int stored : {6, -1, 1000}) {
        // With six pages the last index is 5, so 6 is the first value past the end.
        StoreSettings({{"DefTab", stored}});
        EXPECT_EQ(Open()->Tabs->Value(), 0) << stored;
        Close();
    }
}

// Only the page shown at start is made; whichever it is, the settings of the
// pages never shown come back unchanged in the file written at close.
TEST_F(TarvelTest, PagesNeverShownKeepTheirSettingsThroughASave)
{
    // Each page takes a turn as the start page through DefTab, so every page is checked both as
    // the one shown and as one never made.
    for (int shown = PAGE_SCREEN; shown <= PAGE_RESIZE; ++shown) {
        ObjProperties stored;
        const Values numbers{{"x", 10},   {"y", 20},  {"cx", 500},       {"cy", 400},          {"Zoom", 12},
                             {"Grid", 1}, {"Update", 0}, {"DefTab", shown}, {ThumbMemoryKey, 64}, {ThumbCacheKey, 0}};
        for (const auto &[key, value] : numbers)
            stored.Set(key, value);
        stored.Set(SearchServersKey, "smb://nas\nsmb://backup:4445\n");
        stored.Set("ThumbView_DefDir", "/home/j.doe/Pictures");
        stored.Set("ScreenCastToken", "token-of-the-desktop");
        // A key that belongs to no page must survive too, so a save has to start from the loaded
        // store and not from the pages alone.
        stored.Set("KeyOfNoPage", "kept as it is");
        ASSERT_TRUE(SaveSettings(SettingsPath(), stored));
        // The whole file is compared byte for byte, which also catches added keys and changed
        // order.
        const std::string before = TempDir::Contents(SettingsPath());

        GTabView *tabs = Open()->Tabs;
        for (int page = PAGE_SCREEN; page <= PAGE_RESIZE; ++page)
            EXPECT_EQ(tabs->TabAt(page)->Children().empty(), page != shown) << "page " << page << ", " << shown << " shown";
        Close();
        EXPECT_EQ(TempDir::Contents(SettingsPath()), before) << "page " << shown << " shown";
    }
    WaylandScreen::RestoreToken().clear();  // the token must not reach the files of later tests
}

// A page first shown when the user clicks its tab is made then, with what the
// window holds for it, and laid out over the page.
TEST_F(TarvelTest, APageFirstShownByAClickWorksAtOnce)
{
    // Starting on another page leaves the magnifier page unmade, which the null ZoomView confirms
    // before the click.
    StoreSettings({{"DefTab", PAGE_REPLACE}, {"Zoom", 12}, {"Grid", 1}});
    Tarvel *window = Open();
    ASSERT_EQ(window->Magnifier->ZoomView, nullptr);
    // The click goes to the real tab bar, so the page is made through the path a user takes and
    // not through Value.
    auto *bar = window->Tabs->Handle()->findChild<QTabBar *>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(PAGE_SCREEN).center());
    ProcessEvents();
    ASSERT_EQ(window->Tabs->Value(), PAGE_SCREEN);

    GZoom *zoom = window->Magnifier->ZoomView;
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->Zoom, 12);
    EXPECT_TRUE(zoom->Grid);
    EXPECT_EQ(zoom->ColourLabel, window->Magnifier->ColourLabel);
    GRegion page = window->Magnifier->Page->GetClient();
    // The zoom view fills the page's client area below a strip of LabelRoom left free at the top.
    EXPECT_EQ(zoom->GetPos(), GRegion(0, GZoom::LabelRoom, page.x2, page.y2));
    window->OnCommand(IDM_ZOOM + 1, 0, nullptr);
    EXPECT_EQ(zoom->Zoom, 4);
}

TEST_F(TarvelTest, DamagedSettingsFileGivesTheDefaultsAndIsReplacedAtClose)
{
    StoreSettings({{"x", 10}, {"y", 20}, {"cx", 300}, {"cy", 250}, {"Zoom", 2}, {"Grid", 1}});
    std::string bytes;
    {
        // The inner block closes the input stream before the file is opened again for writing.
        std::ifstream in(SettingsPath(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 20u);
    // Exclusive or with a nonzero value always changes the byte.
    bytes[bytes.size() - 3] ^= 0x5A;  // one damaged byte in the body
    std::ofstream(SettingsPath(), std::ios::binary | std::ios::trunc) << bytes;

    Tarvel *window = Open();
    EXPECT_EQ(window->GetPos(), GRegion(200, 200, 600, 600));
    EXPECT_EQ(window->Zoom, 8);
    EXPECT_FALSE(window->GridItem->Checked());
    Close();
    // The 300 and the grid switch that were stored must be gone: cx is back at its default 400 and
    // Grid is missing, because nothing of the damaged file was taken over.
    EXPECT_EQ(StoredSettings({{"cx", 0}, {"Grid", 0}}), (Values{{"cx", 400}, {"Grid", Absent}}));
}

// 2147483000 + 5000 is 2147488000, past the largest 32-bit int, 2147483647, so the right edge
// could not be held. The valid y and cy are dropped along with it.
TEST_F(TarvelTest, SizesThatWouldOverflowTheRectangleGiveTheDefaultRectangle)
{
    StoreSettings({{"x", 2147483000}, {"y", 20}, {"cx", 5000}, {"cy", 250}});
    EXPECT_EQ(Open()->GetPos(), GRegion(200, 200, 600, 600));
}

// The page is selected first so that its status control exists. The second message carries 0 in
// place of a text and must leave the earlier text standing.
TEST_F(TarvelTest, SearchStatusMessageSetsTheStatusText)
{
    Tarvel *window = Open();
    window->Tabs->Value(PAGE_FILE_SEARCH);
    ASSERT_NE(window->Search->Status, nullptr);
    window->SendEvent(GMessage(M_SEARCH_STATUS, 0, "Searching /usr/share..."));
    EXPECT_EQ(window->Search->Status->Name(), "Searching /usr/share...");
    window->SendEvent(GMessage(M_SEARCH_STATUS, 0, 0));  // no text: nothing changes
    EXPECT_EQ(window->Search->Status->Name(), "Searching /usr/share...");
}

}  // namespace
