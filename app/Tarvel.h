// The main window: the settings file, the menu, the six pages and their
// views, the menu commands, dropped files and the messages of workers.
#pragma once

#include "app/SettingsFile.h"

#include "search/GSearchThread.h"

#include "zul/core/ObjProperties.h"
#include "zul/gui/GWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GSearchReplace;
class FileExaminer;
class GList;
class GMenu;
class GMenuItem;
class GPreview;
class GSplitter;
class GSubMenu;
class GTabPage;
class GTabView;
class GText;
class GTextView;
class GThread;
class GThumbView;
class GZoom;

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
    std::int64_t FileLength = -1;  // length of the file named on page "Resize", -1 for none
    GMenuItem *GridItem = nullptr;
    GMenuItem *OnTopItem = nullptr;
    GMenuItem *UpdateItem = nullptr;
    GMenuItem *ZoomItems[8] = {};
    GTabView *Tabs = nullptr;
    GTabPage *ScreenPage = nullptr;
    GText *ColourLabel = nullptr;
    GZoom *ZoomView = nullptr;  // the magnifier
    GTabPage *ViewPage = nullptr;
    GSplitter *Splitter = nullptr;
    GTextView *TextView = nullptr;  // the text pane, control 102
    GPreview *Preview = nullptr;    // the image pane
    std::unique_ptr<FileExaminer> Examiner;  // reads dropped files into the two panes
    GTabPage *SearchPage = nullptr;
    GList *SearchResults = nullptr;
    std::unique_ptr<GSearchThread> SearchWorker;  // the file search, from Search until Stop
    // The logins given for network shares while the program runs.
    std::shared_ptr<CredentialStore> SearchLogins = std::make_shared<CredentialStore>();
    GView *SearchStatus = nullptr;
    GTabPage *ReplacePage = nullptr;
    std::unique_ptr<GSearchReplace> ReplaceWorker;  // the last search and replace run (replace/)
    GTabPage *ThumbsPage = nullptr;
    GThumbView *ThumbView = nullptr;  // the thumbnail view
    std::unique_ptr<GThread> PointerWatcher;  // follows the pointer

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
    void BuildPages();
    void BuildScreenPage();
    void BuildViewPage();
    void BuildSearchPage();
    void BuildReplacePage();
    void BuildThumbsPage();
    void BuildResizePage();
    void SelectStoredPage();
    void WriteSettings();
    // True when key is stored; on is then its value.
    bool StoredSwitch(const char *key, bool &on);
    // Flips the item's check mark, stores it under key and returns the new state.
    bool ToggleSwitch(GMenuItem *item, const char *key);
    void ChooseZoom(int index);  // index into ZoomItems

    // Page "File Search" (TarvelSearch.cpp).
    void StartSearch();
    void StopSearch();
    void SkipSearch();
    // The servers named under SearchServersKey, for networks without a browse service.
    std::vector<std::string> SearchServers() const;
    // "Servers...": lets the user edit them.
    void EditSearchServers();
    // Page "Text Search/Replace" (TarvelReplace.cpp).
    void ChooseReplaceFolder();
    void StartReplace();
    // Page "Resize" (TarvelResize.cpp).
    void ChooseResizeFile();
    // FileLength read again from the path in the file field (-1 for no file).
    std::int64_t ReadFileLength();
    // The named file's length in its largest unit; nothing for no file.
    void ShowNamedFile();
    // The named file's length in the chosen unit.
    void ShowFileLength();
    void SetFileSize();
};

// Settings key of the servers that the share search always visits: smb://host
// or smb://host:port, separated by spaces or line ends.
inline constexpr char SearchServersKey[] = "SearchServers";
