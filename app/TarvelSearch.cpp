// Page "File Search": the buttons that start, stop and skip the search.
#include "app/Tarvel.h"

#include "search/LoginDialog.h"
#include "search/ServerList.h"
#include "search/ServersDialog.h"
#include "zul/gui/GList.h"
#include "zul/gui/ResourceIds.h"

#include <sstream>

void Tarvel::StartSearch()
{
    GView *pattern = FindControl(IDC_SEARCH_PATTERN);
    GView *start = FindControl(IDC_SEARCH_START);
    GView *local = FindControl(IDC_SEARCH_LOCAL);
    GView *network = FindControl(IDC_SEARCH_NETWORK);
    GView *stop = FindControl(IDC_SEARCH_STOP);
    if (!pattern || !start || !local || !network || !stop)
        return;
    start->Enabled(false);
    stop->Enabled(true);
    // The button is disabled while a worker exists; a direct call still leaves only one.
    GSearchThread::Stop(std::move(SearchWorker));
    if (SearchResults)
        SearchResults->Empty();
    int scope = local->Value() ? SEARCH_LOCAL : network->Value() ? SEARCH_SHARES : 0;
    SearchOptions options;
    options.Servers = SearchServers();
    options.Discover = true;
    options.Logins = SearchLogins;
    options.Asker = std::make_shared<WindowLoginAsker>(Handle());
    SearchWorker = std::make_unique<GSearchThread>(pattern->Name(), SearchResults, this, scope, std::move(options));
}

void Tarvel::StopSearch()
{
    GView *start = FindControl(IDC_SEARCH_START);
    GView *stop = FindControl(IDC_SEARCH_STOP);
    if (start && stop) {
        start->Enabled(true);
        stop->Enabled(false);
    }
    // Stopped first: no status text of the worker can come after the cleared one.
    GSearchThread::Stop(std::move(SearchWorker));
    if (SearchStatus)
        SearchStatus->Name("");
}

void Tarvel::SkipSearch()
{
    if (SearchWorker)
        SearchWorker->SkipCount++;
}

std::vector<std::string> Tarvel::SearchServers() const
{
    std::string text;
    std::vector<std::string> servers;
    if (!Settings.Get(SearchServersKey, text))
        return servers;
    std::istringstream words(text);
    for (std::string server; words >> server;) {
        // A bare host name is taken as the server's address.
        if (std::string url = ServerUrl(server); !url.empty())
            servers.push_back(url);
    }
    return servers;
}

void Tarvel::EditSearchServers()
{
    ServersDialog dialog(Handle(), SearchServers());
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::string text;
    for (const std::string &server : dialog.Servers())
        text += server + "\n";
    Settings.Set(SearchServersKey, text);
}
