// The main window: the settings file, the menu, the six pages and their
// views, the menu commands, dropped files and the messages of workers.
#pragma once

#include "app/InspectorController.h"
#include "app/MagnifierController.h"
#include "app/ReplaceController.h"
#include "app/ResizeController.h"
#include "app/SearchController.h"
#include "app/SettingsFile.h"
#include "app/ThumbsController.h"

#include "zul/core/ObjProperties.h"
#include "zul/gui/GWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GMenu;
class GMenuItem;
class GSubMenu;
class GTabPage;
class GTabView;

// Zoom factors of the zoom items 200 + index, ended by 0.
inline constexpr int ZoomLevels[] = {2, 4, 6, 8, 12, 16, 0};
inline constexpr int DefaultZoom = 8;
// The period of "Update view every second".
inline constexpr int UpdatePulseMs = 1000;

// Page indices of the tab control.
enum TarvelPage
{
    PAGE_SCREEN,
    PAGE_VIEW,
    PAGE_FILE_SEARCH,
    PAGE_REPLACE,
    PAGE_THUMBS,
    PAGE_RESIZE
};

// Menu command ids.
enum TarvelCommand
{
    IDM_GRID = 100,
    IDM_ON_TOP = 101,
    IDM_UPDATE = 102,
    IDM_EXIT = 105,
    IDM_ZOOM = 200,  // 200 + index into ZoomLevels
    IDM_ABOUT = 901
};

class Tarvel : public GWindow
{
public:
    // Reads the settings from settingsFile, then builds and shows the window.
    explicit Tarvel(std::string settingsFile = SettingsFilePath());
    // Stores the page, position, size and zoom and writes the settings file.
    ~Tarvel() override;

    // Any of these may be none: every use checks first.
    GMenu *Menu = nullptr;
    std::string SettingsFile;
    ObjProperties Settings;
    int Zoom = DefaultZoom;
    int ZoomIndex = -1;   // index of the checked zoom item, -1 for none
    GMenuItem *GridItem = nullptr;
    GMenuItem *OnTopItem = nullptr;
    GMenuItem *UpdateItem = nullptr;
    GMenuItem *ZoomItems[8] = {};
    GTabView *Tabs = nullptr;
    std::unique_ptr<MagnifierController> Magnifier;  // page "Screen"
    std::unique_ptr<InspectorController> Inspector;  // page "View"
    std::unique_ptr<SearchController> Search;  // page "File Search"
    std::unique_ptr<ReplaceController> Replace;  // page "Text Search/Replace"
    std::unique_ptr<ResizeController> Resize;  // page "Resize"
    std::unique_ptr<ThumbsController> Thumbs;  // page "Thumbs"

    // Hands Zoom, the grid switch and the colour label to the zoom view and repaints it.
    void UpdateZoomView();
    // Examines a file and shows what it is on page "View"; returns at once,
    // the file is read on a worker.
    virtual void ExamineFile(const std::string &name);
    // Shows the thumbnails of a folder on page "Thumbs".
    virtual void ShowFolder(const std::string &folder);

    void OnFilesDropped(const std::vector<std::string> &files) override;
    void OnPulse() override;
    int OnNotify(GView *ctrl, int flags) override;
    int OnCommand(int id, int event, GView *source) override;
    GMessage::Result OnEvent(GMessage *msg) override;

private:
    // Loads the settings file; the window's starting rectangle.
    GRegion ReadSettings();
    void RegisterWindowClass();
    void BuildMenu();
    void BuildFileMenu(GSubMenu *file);
    // Appends the six pages to Tabs, which is not shown yet.
    void BuildPages();
    // Selects the stored page and shows Tabs.
    void ShowPages();
    void WriteSettings();
    // True when key is stored; on is then its value.
    bool StoredSwitch(const char *key, bool &on);
    // Flips the item's check mark, stores it under key and returns the new state.
    bool ToggleSwitch(GMenuItem *item, const char *key);
    void ChooseZoom(int index);  // index into ZoomItems

};
