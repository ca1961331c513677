// The file search worker: walks the local disks or the network shares for
// names that match a pattern and appends a row to the result list for each
// hit, with status texts for the page's label.
//
// The worker never touches the list or the window: it posts its rows and
// status texts as messages of its run (GRun), which the user interface thread
// carries out, and asks for logins as questions of that run. Stopping never makes the user interface wait: Stop ends the run
// (nothing the worker found or finds later reaches the list or the window),
// asks the worker to end, waits a moment and, if the worker is still busy
// (blocked in a system call on a dead network mount, or on a share), leaves it
// to end and free itself later.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "search/LoginAsker.h"
#include "search/SearchNames.h"
#include "search/ServerList.h"
#include "search/WsDiscovery.h"
#include "zul/core/GThread.h"
#include "zul/gui/GRun.h"

class GList;
class GView;
class PendingListing;
class VDirectory;
struct NetResource;
struct SmbEntry;

// The worker's status message to the main window; B() is the text.
inline constexpr int M_SEARCH_STATUS = 1265;

// Scope bits.
inline constexpr int SEARCH_LOCAL = 1;
inline constexpr int SEARCH_SHARES = 2;

struct SearchOptions
{
    // Servers to search besides those the network's browse service lists,
    // as smb://host or smb://host:port.
    std::vector<std::string> Servers;
    // Finds servers by DNS-SD and WS-Discovery too; both send multicast.
    bool Discover = false;
    // Where the WS-Discovery probe goes, and how long discovery may take.
    WsdTarget Discovery;
    // How long the opening of one network container may take.
    int OpenerLimitMs = 10000;
    // The folders that the local search walks; empty: every local disk.
    std::vector<std::string> LocalRoots;
    // Makes the listing of a local folder; the file system's by default.
    std::function<std::unique_ptr<VDirectory>()> NewLocalListing;
    // Reads a network container's listing (0, or an errno value when it
    // cannot be read); libsmbclient's by default. Runs on the opener's thread.
    std::function<int(const std::string &url, std::vector<SmbEntry> &entries)> ListContainer;
    // The logins for servers and shares; none: guest and Kerberos only.
    std::shared_ptr<CredentialStore> Logins;
    // Asks the user for a login a server wants; none: nobody is asked.
    std::shared_ptr<LoginAsker> Asker;
};

class GSearchThread : public GThread
{
public:
    // Starts the search at once, from the user interface thread. results and
    // window may be null; they must outlive the run (Stop ends it).
    GSearchThread(const std::string &pattern, GList *results, GView *window, int scope,
                  SearchOptions options = {});
    ~GSearchThread() override;

    // Ends a search from the user interface thread within a moment (see above).
    static void Stop(std::unique_ptr<GSearchThread> worker);
    // Workers that exist, stopped ones still busy included.
    static int Alive();

    const std::string Pattern;
    const int Scope;
    // Skip requests not yet served: a pending skip ends the walk of the
    // current drive or share.
    std::atomic<int> SkipCount{0};
    bool NetError = false;

    // Posts a status text to the window.
    void SetStatus(const std::string &text);
    // Posts a row for a hit; rows that come quickly go over together.
    void AddResult(const std::string &path, bool folder, std::int64_t size);
    // Walks one folder tree (a local folder or a share's smb:// address).
    void SearchFolder(const NamePattern &pattern, const std::string &folder);
    // Walks one network container; an empty address is the network's root.
    // A server that cannot be listed is reported, other containers are not.
    void SearchNetwork(const std::string &container, bool server = false);
    // Shows why a server or a share folder could not be listed; the search
    // then ends "Finished with errors".
    void ReportNetError(const std::string &url, int error, bool withPath);

protected:
    int Main() override;

private:
    struct Hit
    {
        std::string Path;
        bool Folder;
        std::int64_t Size;
    };
    void SearchLocalDisks();
    // On the user interface thread: the hits become the list's newest rows.
    static void ShowHits(GList *results, std::vector<Hit> &&hits);
    // Lists one container on an opener thread, giving up after the limit.
    // Returns 0 or why the listing failed.
    int ReadContainer(const std::string &url, std::vector<SmbEntry> &entries);
    // The same, started now and taken later.
    std::unique_ptr<PendingListing> StartReading(const std::string &url);
    // Walks each share, workgroup and server in turn.
    void SearchResources(const std::vector<NetResource> &resources);
    // After the server refused the login for url (a server or a share's
    // folder): asks the user for another and keeps it. True when there is a
    // new login to try.
    bool AskLogin(const std::string &url);
    std::unique_ptr<VDirectory> NewListing(const std::string &folder);

    NamePattern pattern_;
    SearchOptions options_;
    GView *window_;  // used only by messages of run_, on the user interface thread
    GRun run_;
    GRunBatch<Hit> hits_;
    struct Shares;
    std::unique_ptr<Shares> shares_;  // the worker's own network context, made on first use
    // The network containers walked: a server named like its workgroup has
    // the workgroup's address, whose listing names that server again.
    std::set<std::string> containers_;
    ServerList servers_;  // the servers walked, under all their names
    std::map<std::string, int> loginsAsked_;  // per server and share, in this search
};
