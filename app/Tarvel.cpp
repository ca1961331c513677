#include "app/Tarvel.h"

#include "app/AboutText.h"
#include "magnifier/GZoom.h"
#include "magnifier/Watcher.h"

#include "inspector/FileExaminer.h"
#include "inspector/GPreview.h"
#include "replace/GSearchReplace.h"
#include "textview/GTextView.h"
#include "thumbs/GThumbView.h"

#include "zul/core/GThread.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GCombo.h"
#include "zul/gui/GEdit.h"
#include "zul/gui/GList.h"
#include "zul/gui/GMenu.h"
#include "zul/gui/GMenuItem.h"
#include "zul/gui/GSplitter.h"
#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/GText.h"
#include "zul/gui/GWin32Class.h"
#include "zul/gui/ResourceIds.h"
#include "zul/gui/ZulMsg.h"

#include <climits>
#include <filesystem>
#include <system_error>

namespace {

// The process-wide window class; the main window gives it the icon.
GWin32Class KestClass("Kest");

constexpr int DefaultX = 200, DefaultY = 200, DefaultWidth = 400, DefaultHeight = 400;

// An edited settings file must not make right = x + cx overflow.
bool FitsEdge(int origin, int extent)
{
    return extent >= 0 ? origin <= INT_MAX - extent : origin >= INT_MIN - extent;
}

}  // namespace

Tarvel::Tarvel(std::string settingsFile) : SettingsFile(std::move(settingsFile))
{
    DropTarget(true);

    SetPos(ReadSettings(), false);
    Name(ProductName);
    RegisterWindowClass();
    if (!Create(KestClass.Name(), nullptr))
        return;
    MoveOnScreen();

    BuildMenu();
    BuildPages();
    SelectStoredPage();
    // Its updates run on the user interface thread.
    PointerWatcher = std::make_unique<Watcher>([this] { UpdateZoomView(); });
    PointerWatcher->Run(true);

    UpdateZoomView();
    OnPosChange();
    Invalidate(nullptr, false);
}

Tarvel::~Tarvel()
{
    if (Tabs)
        Settings.Set("DefTab", Tabs->Value());
    if (PointerWatcher) {
        PointerWatcher->Terminate();
        PointerWatcher.reset();
    }
    // A running examination must not show its result in panes that are going.
    Examiner.reset();
    // A search still running writes into the result list, which goes with the window.
    GSearchThread::Stop(std::move(SearchWorker));
    // A replacement stops after the file it is writing; the window does not
    // wait for a slow one, which no longer reaches its page.
    GThread::Release(std::move(ReplaceWorker), GSearchReplace::StopWaitMs);
    SetPulse(-1);
    WriteSettings();
    // The class object outlives the application; the icon's pixmaps must not.
    KestClass.Icon = QIcon();
}

void Tarvel::RegisterWindowClass()
{
    Q_INIT_RESOURCE(tarvel);
    // Pixmaps of a known format: QIcon::addFile would load the icon engine
    // and image format plugins first, a good part of the start-up time.
    QIcon icon;
    for (int size : {16, 32, 48, 128})
        icon.addPixmap(QPixmap(QString(":/tarvel/tarvel-%1.png").arg(size), "PNG"));
    KestClass.Icon = icon;
    KestClass.Create();
}

GRegion Tarvel::ReadSettings()
{
    int x = DefaultX, y = DefaultY, cx = DefaultWidth, cy = DefaultHeight;
    if (::LoadSettings(SettingsFile, Settings)) {
        Settings.Get("x", x);
        Settings.Get("y", y);
        Settings.Get("cx", cx);
        Settings.Get("cy", cy);
        Settings.Get("Zoom", Zoom);
    }
    // Only an edited file holds a zoom below 1; the magnifier divides by it.
    if (Zoom < 1)
        Zoom = DefaultZoom;
    if (!FitsEdge(x, cx) || !FitsEdge(y, cy)) {
        x = DefaultX, y = DefaultY, cx = DefaultWidth, cy = DefaultHeight;
    }
    return GRegion(x, y, x + cx, y + cy);
}

void Tarvel::WriteSettings()
{
    if (SettingsFile.empty())
        return;
    GRegion pos = GetPos();
    Settings.Set("x", pos.x1);
    Settings.Set("y", pos.y1);
    Settings.Set("cx", pos.x2 - pos.x1);
    Settings.Set("cy", pos.y2 - pos.y1);
    Settings.Set("Zoom", Zoom);
    ::SaveSettings(SettingsFile, Settings);
}

bool Tarvel::StoredSwitch(const char *key, bool &on)
{
    int value = 0;
    if (!Settings.Get(key, value))
        return false;
    on = value != 0;
    return true;
}

void Tarvel::BuildMenu()
{
    Menu = new GMenu;
    if (GSubMenu *file = Menu->AddSubMenu("&File", -1))
        BuildFileMenu(file);
    if (GSubMenu *help = Menu->AddSubMenu("&Help", -1))
        help->AddItem("&About", IDM_ABOUT, true, -1);
    Menu->Attach(this);
}

void Tarvel::BuildFileMenu(GSubMenu *file)
{
    bool on = false;
    GridItem = file->AddItem("Grid Lines", IDM_GRID, true, -1);
    if (GridItem && StoredSwitch("Grid", on))
        GridItem->Checked(on);
    OnTopItem = file->AddItem("Always on top", IDM_ON_TOP, true, -1);
    if (OnTopItem && StoredSwitch("AlwaysOnTop", on)) {
        OnTopItem->Checked(on);
        SetAlwaysOnTop(on);
    }
    UpdateItem = file->AddItem("Update view every second", IDM_UPDATE, true, -1);
    if (UpdateItem && StoredSwitch("Update", on)) {
        UpdateItem->Checked(on);
        if (on)
            SetPulse(UpdatePulseMs);
    }
    file->AddSeparator(-1);

    for (int i = 0; ZoomLevels[i]; ++i) {
        std::string label = std::to_string(ZoomLevels[i]) + "x";
        ZoomItems[i] = file->AddItem(label.c_str(), IDM_ZOOM + i, true, -1);
        if (ZoomItems[i] && ZoomLevels[i] == Zoom) {
            ZoomItems[i]->Checked(true);
            ZoomIndex = i;
        }
    }
    file->AddSeparator(-1);
    file->AddItem("E&xit", IDM_EXIT, true, -1);
}

void Tarvel::BuildPages()
{
    Tabs = new GTabView(IDC_TABS);
    BuildScreenPage();
    BuildViewPage();
    BuildSearchPage();
    BuildReplacePage();
    BuildThumbsPage();
    BuildResizePage();
    Tabs->Attach(this);
}

void Tarvel::BuildScreenPage()
{
    ScreenPage = Tabs->Append("Screen", -1);
    if (!ScreenPage)
        return;
    ZoomView = new GZoom;
    ScreenPage->Append(ZoomView);
    ColourLabel = new GText(IDC_COLOUR_LABEL, 4, 4, 500, 20, "Colour:");
    ScreenPage->Append(ColourLabel);
}

void Tarvel::BuildViewPage()
{
    ViewPage = Tabs->Append("View", -1);
    if (!ViewPage)
        return;
    Splitter = new GSplitter;
    Splitter->Sunken(false);
    Splitter->Split(150);
    Splitter->IsVertical(true);
    TextView = new GTextView(IDC_TEXT_VIEW, 0, 0, 100, 100, 0, 0, nullptr);
    Splitter->SetViewA(TextView, true);
    Preview = new GPreview;
    Splitter->SetViewB(Preview, true);
    ViewPage->Append(Splitter);
}

void Tarvel::BuildSearchPage()
{
    SearchPage = Tabs->Append("File Search", -1);
    if (!SearchPage || !SearchPage->AppendDialogFromResource(IDD_FILE_SEARCH))
        return;
    SearchStatus = SearchPage->FindControl(IDC_SEARCH_STATUS);
    if (GView *stop = SearchPage->FindControl(IDC_SEARCH_STOP))
        stop->Enabled(false);  // until a search runs
    SearchResults = dynamic_cast<GList *>(SearchPage->FindControl(IDC_SEARCH_RESULTS));
    if (SearchResults) {
        SearchResults->AddColumn("Name", 100, -1);
        SearchResults->AddColumn("Dir", 150, -1);
        SearchResults->AddColumn("Size", 50, -1);
    }
}

void Tarvel::BuildReplacePage()
{
    ReplacePage = Tabs->Append("Text Search/Replace", -1);
    if (!ReplacePage || !ReplacePage->AppendDialogFromResource(IDD_REPLACE))
        return;
    ReplacePage->SetCtrlValue(IDC_REPLACE_WHOLE_WORDS, 1);
    ReplacePage->SetCtrlValue(IDC_REPLACE_MATCH_CASE, 1);
    ReplacePage->SetCtrlName(IDC_REPLACE_MASKS, "*.cpp *.h");
    ReplacePage->SetCtrlName(IDC_REPLACE_BACKUP_EXT, ".bak");
}

void Tarvel::BuildThumbsPage()
{
    ThumbsPage = Tabs->Append("Thumbs", -1);
    if (!ThumbsPage)
        return;
    ThumbView = new GThumbView(&Settings);
    ThumbsPage->Append(ThumbView);
}

void Tarvel::BuildResizePage()
{
    GTabPage *page = Tabs->Append("Resize", -1);
    if (!page || !page->AppendDialogFromResource(IDD_RESIZE))
        return;
    if (auto *units = dynamic_cast<GCombo *>(page->FindControl(IDC_RESIZE_UNIT))) {
        for (const char *unit : {"bytes", "KB", "MB", "GB"})
            units->Insert(unit, -1);
    }
}

void Tarvel::SelectStoredPage()
{
    int page = 0;
    if (Tabs && Settings.Get("DefTab", page) && page >= 0 && page < Tabs->GetTabs())
        Tabs->Value(page);
}

void Tarvel::UpdateZoomView()
{
    if (!ZoomView)
        return;
    ZoomView->Zoom = Zoom;
    ZoomView->Grid = GridItem && GridItem->Checked();
    ZoomView->ColourLabel = ColourLabel;
    ZoomView->Invalidate(nullptr, false);
}

void Tarvel::OnPulse()
{
    if (ZoomView)
        ZoomView->Invalidate(nullptr, false);
}

void Tarvel::ExamineFile(const std::string &name)
{
    if (Tabs)
        Tabs->Value(PAGE_VIEW);
    if (!Examiner)
        Examiner = std::make_unique<FileExaminer>(TextView, Preview);
    Examiner->Examine(name);
}

void Tarvel::ShowFolder(const std::string &folder)
{
    if (!ThumbView)
        return;
    ThumbView->OpenFolder(folder.c_str());
    if (Tabs)
        Tabs->Value(PAGE_THUMBS);
}

void Tarvel::OnFilesDropped(const std::vector<std::string> &files)
{
    if (files.empty())
        return;
    // Only the first name counts. What it names decides, not how it is
    // spelt: a folder (also through a link) shows its thumbnails, anything
    // else is examined.
    const std::string &name = files.front();
    std::error_code error;
    if (std::filesystem::is_directory(name, error))
        ShowFolder(name);
    else
        ExamineFile(name);
}

int Tarvel::OnNotify(GView *ctrl, int flags)
{
    if (!ctrl)
        return 0;
    switch (ctrl->GetId()) {
    case IDC_TABS:
        if (flags == GTabView::PAGE_CHANGED)
            OnPosChange();
        break;
    case IDC_SEARCH_START:
        StartSearch();
        break;
    case IDC_SEARCH_STOP:
        StopSearch();
        break;
    case IDC_SEARCH_SKIP:
        SkipSearch();
        break;
    case IDC_SEARCH_SERVERS:
        EditSearchServers();
        break;
    case IDC_REPLACE_BROWSE:
        ChooseReplaceFolder();
        break;
    case IDC_REPLACE_START:
        StartReplace();
        break;
    case IDC_RESIZE_FILE:
        if (flags == GEdit::TEXT_CHANGED)
            ShowNamedFile();
        break;
    case IDC_RESIZE_BROWSE:
        ChooseResizeFile();
        break;
    case IDC_RESIZE_UNIT:
        ShowFileLength();
        break;
    case IDC_RESIZE_SET:
        SetFileSize();
        break;
    default:
        break;
    }
    return 0;
}

GMessage::Result Tarvel::OnEvent(GMessage *msg)
{
    if (msg && msg->Msg() == M_SEARCH_STATUS && SearchStatus && msg->B())
        SearchStatus->Name(reinterpret_cast<const char *>(msg->B()));
    return GWindow::OnEvent(msg);
}
