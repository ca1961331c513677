// Page "File Search": its controls, their notifications, its worker and the
// settings key of the servers it always visits.
#pragma once

#include "search/CredentialStore.h"
#include "search/GSearchThread.h"

#include <memory>
#include <string>
#include <vector>

class GList;
class GTabPage;
class GTabView;
class GView;
class ObjProperties;

// Settings key of the servers that the share search always visits: smb://host
// or smb://host:port, separated by spaces or line ends.
inline constexpr char SearchServersKey[] = "SearchServers";

class SearchController
{
public:
    // window: receives the worker's status texts (M_SEARCH_STATUS); settings:
    // the window's settings, which outlive the controller.
    SearchController(GView *window, ObjProperties &settings);
    // A search still running writes into the result list, which goes with the window.
    ~SearchController();
    SearchController(const SearchController &) = delete;
    SearchController &operator=(const SearchController &) = delete;

    // Appends the page to tabs; its controls are made when it is first shown.
    void Build(GTabView *tabs);
    // A notification of one of the page's controls; false for any other control.
    bool OnNotify(GView *ctrl, int flags);
    // Shows a status text of the worker in the page's label.
    void ShowStatus(const char *text);

    GTabPage *Page = nullptr;
    GList *Results = nullptr;
    std::unique_ptr<GSearchThread> Worker;  // the file search, from Search until Stop
    GView *Status = nullptr;
    // The logins given for network shares while the program runs.
    std::shared_ptr<CredentialStore> Logins = std::make_shared<CredentialStore>();

private:
    void Fill();
    void Start();
    void Stop();
    void Skip();
    // The servers named under SearchServersKey, for networks without a browse service.
    std::vector<std::string> Servers() const;
    // "Servers...": lets the user edit them.
    void EditServers();

    GView *window_;
    ObjProperties &settings_;
};
