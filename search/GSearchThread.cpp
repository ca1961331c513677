/*
 * Runs a file search on a worker: Main searches the shares and then the local disks, as Scope
 * asks. SearchFolder hands each tree to WalkFolder with hooks that lead back here for listings,
 * hits, skipping and stopping. Hits go through hits_ to ShowHits and status texts through run_ to
 * the window, so the walk itself touches neither the list nor the window.
 */
#include "search/GSearchThread.h"

#include <sys/stat.h>

#include "search/GSearchItem.h"
#include "search/LocalDisks.h"
#include "search/SmbDirectory.h"
#include "zul/core/FileDevice.h"
#include "zul/core/FolderWalk.h"
#include "zul/core/VDirectory.h"
#include "zul/gui/GList.h"
#include "zul/gui/GView.h"

namespace
{
// How long Stop waits for a worker before leaving it to end on its own.
constexpr int StopWaitMs = 50;
// Share folders nested deeper than this are not entered.
constexpr int MaxShareDepth = 128;
// Goes up in the constructor and down in the destructor, so a worker that Stop no longer waits for
// counts as long as its object exists.
std::atomic<int> alive{0};
}  // namespace

// The share context that the listings of one search have in common. NewListing makes it for the
// first share folder and Main drops it after the searches.
struct GSearchThread::Shares
{
    explicit Shares(std::shared_ptr<CredentialStore> logins) : context(SmbContext::DefaultTimeoutMs, std::move(logins)) {}
    SmbContext context;
};

// Run comes last, when the members that Main uses are set. The callback for hits captures the
// list, not this object.
GSearchThread::GSearchThread(const std::string &pattern, GList *results, GView *window, int scope,
                             SearchOptions options)
    : Pattern(pattern), Scope(scope), pattern_(pattern), options_(std::move(options)), window_(window),
      hits_(run_, [results](std::vector<Hit> &&hits) { ShowHits(results, std::move(hits)); })
{
    alive++;
    Run(true);
}

GSearchThread::~GSearchThread()
{
    run_.End();
    Terminate();
    alive--;
}

int GSearchThread::Alive()
{
    return alive.load();
}

// Takes over the worker. The run is ended before the wait in Release begins; a null worker has no
// run to end.
void GSearchThread::Stop(std::unique_ptr<GSearchThread> worker)
{
    if (worker)
        worker->run_.End();
    Release(std::move(worker), StopWaitMs);
}

// Scope is a set of bits, so one search can cover both kinds of places, shares first. A stopped
// search leaves out the closing status.
int GSearchThread::Main()
{
    // An empty pattern matches nothing: there is nothing to walk for.
    if (!Pattern.empty() && (Scope & SEARCH_SHARES))
    {
        SetStatus("Searching shares...");
        SearchNetwork({});
    }
    if (!Pattern.empty() && (Scope & SEARCH_LOCAL))
    {
        SetStatus("Searching local disks...");
        SearchLocalDisks();
    }
    if (!StopRequested())
        SetStatus(NetError ? "Finished with errors" : "Finished");
    shares_.reset();
    return 0;
}

void GSearchThread::SearchLocalDisks()
{
    // Roots given in the options replace the list of drives entirely.
    if (!options_.LocalRoots.empty())
    {
        for (const std::string &root : options_.LocalRoots)
            SearchFolder(pattern_, root);
        return;
    }
    FileDevice *device = FileDevice::Instance();
    device->Refresh();
    // A file system mounted at several places (bind mounts) is walked once.
    std::set<std::uint64_t> walked;
    for (int i = 0; i < device->GetNumDrives() && !StopRequested(); i++)
    {
        std::optional<DriveInfo> drive = device->GetDriveInfo(i);
        struct stat info;
        if (!drive || !IsLocalDisk(*drive) || ::stat(drive->Path.c_str(), &info) != 0)
            continue;
        // insert tells whether the device number is new. Two mount points with the same st_dev,
        // say 2049, give one walk, from the drive listed first. The number is recorded only after
        // stat succeeded, so a drive that cannot be read does not block another.
        if (walked.insert(std::uint64_t(info.st_dev)).second)
            SearchFolder(pattern_, drive->Path);
    }
}

std::unique_ptr<VDirectory> GSearchThread::NewListing(const std::string &folder)
{
    if (IsSmbPath(folder))
    {
        if (!shares_)
            shares_ = std::make_unique<Shares>(options_.Logins);
        auto listing = std::make_unique<SmbDirectory>(shares_->context);
        // Both callbacks capture this, so a listing must not outlive the thread object.
        listing->OnError = [this](const std::string &url, int error) { ReportNetError(url, error, true); };
        // A folder inside a share that is closed to this login is not the share asking for another.
        listing->NewLogin = [this](const std::string &url) { return SmbShareOf(url) == url && AskLogin(url); };
        return listing;
    }
    // The options may supply their own local listings; otherwise the FileDevice gives them.
    if (options_.NewLocalListing)
        return options_.NewLocalListing();
    return FileDevice::Instance()->GetDir();
}

void GSearchThread::SearchFolder(const NamePattern &pattern, const std::string &folder)
{
    WalkHooks hooks;
    hooks.NewListing = [this](const std::string &path) { return NewListing(path); };
    hooks.Join = [](const std::string &parent, const std::string &name) { return JoinPath(parent, name); };
    // The pattern is captured by reference, which holds because WalkFolder returns before this
    // function does.
    hooks.Matches = [&pattern](const std::string &name) { return pattern.Matches(name); };
    hooks.Found = [this](const WalkEntry &entry) { AddResult(entry.Path, entry.IsFolder, entry.Size); };
    // Any nonzero count means that a skip is pending.
    hooks.Skipping = [this] { return SkipCount.load() != 0; };
    hooks.Stopping = [this] { return StopRequested(); };
    // A backstop for shares, whose links the server follows for us.
    if (IsSmbPath(folder))
        hooks.MaxDepth = MaxShareDepth;
    if (!pattern.Empty())
        WalkFolder(folder, hooks);
}

void GSearchThread::AddResult(const std::string &path, bool folder, std::int64_t size)
{
    if (!path.empty())
        hits_.Add({path, folder, size});
}

void GSearchThread::ShowHits(GList *results, std::vector<Hit> &&hits)
{
    // Returning on no hits also guarantees that row is set after the loop, where it is used
    // without a check.
    if (!results || hits.empty())
        return;
    GSearchItem *row = nullptr;
    for (const Hit &hit : hits)
    {
        row = new GSearchItem(hit.Path, hit.Folder, hit.Size);
        results->Insert(row, -1, true);
    }
    // The newest hit is the selected, visible row.
    results->Select(nullptr);
    row->ScrollTo();
    row->Select(true);
}

void GSearchThread::SetStatus(const std::string &text)
{
    // The window and the text are captured as copies, so the posted call does not depend on the
    // caller's string, which may be gone when it runs.
    run_.Post([window = window_, text] {
        if (window)
            window->SendEvent(GMessage(M_SEARCH_STATUS, 0, text));
    });
}
