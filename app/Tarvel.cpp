#include "app/Tarvel.h"

#include "app/AboutText.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GMenu.h"
#include "zul/gui/GMenuItem.h"
#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/GWin32Class.h"
#include "zul/gui/ResourceIds.h"
#include "zul/gui/ZulMsg.h"

#include <QImageReader>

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
    if (Magnifier)
        Magnifier->Follow([this] { UpdateZoomView(); });
    UpdateZoomView();
    ShowPages();
    OnPosChange();
    Invalidate(nullptr, false);
}

Tarvel::~Tarvel()
{
    if (Tabs)
        Settings.Set("DefTab", Tabs->Value());
    Magnifier.reset();
    Inspector.reset();
    Search.reset();
    Replace.reset();
    SetPulse(-1);
    WriteSettings();
    // The class object outlives the application; the icon's pixmaps must not.
    KestClass.Icon = QIcon();
}

void Tarvel::RegisterWindowClass()
{
    Q_INIT_RESOURCE(tarvel);
    // Read as PNG and nothing else: QIcon::addFile, or a reader left to guess
    // the format (as QPixmap's is), would first load the icon engine and
    // every image format plugin, a good part of the start-up time.
    QIcon icon;
    for (int size : {16, 32, 48, 128}) {
        QImageReader reader(QString(":/tarvel/tarvel-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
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
        MagnifierController::LoadSettings(Settings);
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
    MagnifierController::SaveSettings(Settings);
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
    Magnifier = std::make_unique<MagnifierController>();
    Magnifier->Build(Tabs);
    Inspector = std::make_unique<InspectorController>();
    Inspector->Build(Tabs);
    Search = std::make_unique<SearchController>(this, Settings);
    Search->Build(Tabs);
    Replace = std::make_unique<ReplaceController>(this);
    Replace->Build(Tabs);
    Thumbs = std::make_unique<ThumbsController>(Settings);
    Thumbs->Build(Tabs);
    Resize = std::make_unique<ResizeController>(this);
    Resize->Build(Tabs);
}

// A page's views are made when it is first shown: choosing the stored page
// before the tabs are shown builds only that one at start.
void Tarvel::ShowPages()
{
    int page = 0;
    if (Settings.Get("DefTab", page) && page >= 0 && page < Tabs->GetTabs())
        Tabs->Value(page);
    Tabs->Attach(this);
}

void Tarvel::UpdateZoomView()
{
    if (Magnifier)
        Magnifier->Show(Zoom, GridItem && GridItem->Checked());
}

void Tarvel::OnPulse()
{
    if (Magnifier)
        Magnifier->Repaint();
}

void Tarvel::ExamineFile(const std::string &name)
{
    if (Tabs)
        Tabs->Value(PAGE_VIEW);
    if (Inspector)
        Inspector->Examine(name);
}

void Tarvel::ShowFolder(const std::string &folder)
{
    // Shown first: the page's view is made when it is first shown.
    if (Tabs)
        Tabs->Value(PAGE_THUMBS);
    if (Thumbs)
        Thumbs->ShowFolder(folder);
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
    default:
        if (Search && Search->OnNotify(ctrl, flags))
            break;
        if (Replace && Replace->OnNotify(ctrl, flags))
            break;
        if (Resize)
            Resize->OnNotify(ctrl, flags);
        break;
    }
    return 0;
}

GMessage::Result Tarvel::OnEvent(GMessage *msg)
{
    if (msg && msg->Msg() == M_SEARCH_STATUS && Search && msg->B())
        Search->ShowStatus(reinterpret_cast<const char *>(msg->B()));
    return GWindow::OnEvent(msg);
}
