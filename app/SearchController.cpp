/*
 * Runs at most one file search at a time and keeps the page's buttons in step with it. Start
 * gathers pattern, scope, servers and logins into a new worker, which gets the result list and the
 * window; Stop gives the worker up and resets the buttons. Status texts return through the window
 * to ShowStatus. The server list is kept as text in the settings and parsed anew for each search
 * or edit.
 */
#include "app/SearchController.h"

#include "search/LoginDialog.h"
#include "search/ServerList.h"
#include "search/ServersDialog.h"
#include "zul/core/ObjProperties.h"
#include "zul/gui/GList.h"
#include "zul/gui/GTabPage.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/ResourceIds.h"

#include <sstream>

SearchController::SearchController(GView *window, ObjProperties &settings)
    : window_(window), settings_(settings)
{
}

SearchController::~SearchController()
{
    // Stop takes over the worker, so Worker is empty afterwards.
    GSearchThread::Stop(std::move(Worker));
}

void SearchController::Build(GTabView *tabs)
{
    Page = tabs->Append("File Search", -1, [this] { Fill(); });
}

void SearchController::Fill()
{
    if (!Page->AppendDialogFromResource(IDD_FILE_SEARCH))
        return;
    Status = Page->FindControl(IDC_SEARCH_STATUS);
    if (GView *stop = Page->FindControl(IDC_SEARCH_STOP))
        stop->Enabled(false);  // until a search runs
    // Stays null if the control is missing or of another type; the code here that uses the list
    // allows for that.
    Results = dynamic_cast<GList *>(Page->FindControl(IDC_SEARCH_RESULTS));
    if (Results) {
        Results->AddColumn("Name", 100, -1);
        Results->AddColumn("Dir", 150, -1);
        Results->AddColumn("Size", 50, -1);
    }
}

bool SearchController::OnNotify(GView *ctrl, int flags)
{
    (void)flags;
    switch (ctrl->GetId()) {
    case IDC_SEARCH_START:
        Start();
        return true;
    case IDC_SEARCH_STOP:
        Stop();
        return true;
    case IDC_SEARCH_SKIP:
        Skip();
        return true;
    case IDC_SEARCH_SERVERS:
        EditServers();
        return true;
    default:
        return false;
    }
}

void SearchController::ShowStatus(const char *text)
{
    if (Status && text)
        Status->Name(text);
}

void SearchController::Start()
{
    if (!Page)
        return;
    GView *pattern = Page->FindControl(IDC_SEARCH_PATTERN);
    GView *start = Page->FindControl(IDC_SEARCH_START);
    GView *local = Page->FindControl(IDC_SEARCH_LOCAL);
    GView *network = Page->FindControl(IDC_SEARCH_NETWORK);
    GView *stop = Page->FindControl(IDC_SEARCH_STOP);
    // Checked before anything changes, so an incomplete page leaves the buttons and a running
    // search as they were.
    if (!pattern || !start || !local || !network || !stop)
        return;
    start->Enabled(false);
    stop->Enabled(true);
    // The button is disabled while a worker exists; a direct call still leaves only one.
    GSearchThread::Stop(std::move(Worker));
    // Emptied after the old worker was told to stop, as that worker writes into the same list.
    if (Results)
        Results->Empty();
    // Local wins if both are set; with neither set the scope is 0.
    int scope = local->Value() ? SEARCH_LOCAL : network->Value() ? SEARCH_SHARES : 0;
    SearchOptions options;
    options.Servers = Servers();
    options.Discover = true;
    // The store is shared, not copied, so logins given in one search serve the next.
    options.Logins = Logins;
    options.Asker = std::make_shared<WindowLoginAsker>(window_->Handle());
    Worker = std::make_unique<GSearchThread>(pattern->Name(), Results, window_, scope, std::move(options));
}

void SearchController::Stop()
{
    // The buttons may be missing, as when the page was never shown; the worker is stopped all the
    // same.
    GView *start = Page ? Page->FindControl(IDC_SEARCH_START) : nullptr;
    GView *stop = Page ? Page->FindControl(IDC_SEARCH_STOP) : nullptr;
    if (start && stop) {
        start->Enabled(true);
        stop->Enabled(false);
    }
    // Stopped first: no status text of the worker can come after the cleared one.
    GSearchThread::Stop(std::move(Worker));
    if (Status)
        Status->Name("");
}

void SearchController::Skip()
{
    if (Worker)
        Worker->SkipCount++;
}

std::vector<std::string> SearchController::Servers() const
{
    std::string text;
    std::vector<std::string> servers;
    if (!settings_.Get(SearchServersKey, text))
        return servers;
    std::istringstream words(text);
    // Splits at any white space, so both spaces and line ends separate servers.
    for (std::string server; words >> server;) {
        // A bare host name is taken as the server's address.
        if (std::string url = ServerUrl(server); !url.empty())
            servers.push_back(url);
    }
    return servers;
}

void SearchController::EditServers()
{
    ServersDialog dialog(window_->Handle(), Servers());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // One server per line, which Servers() splits again. An emptied list is stored as empty text
    // and reads back as no servers.
    std::string text;
    for (const std::string &server : dialog.Servers())
        text += server + "\n";
    // Changes the settings in memory; a running search keeps the list it was started with.
    settings_.Set(SearchServersKey, text);
}
