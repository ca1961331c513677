// Opens and reads one network container (the network's root, a workgroup or
// a server) on a thread of its own, because a libsmbclient call cannot be
// interrupted and a server may never answer. The walk waits for it up to a
// limit and otherwise abandons it: the opener then ends whenever its call
// returns and frees its context and itself. It owns copies of everything it
// reads and its own context, which no other thread touches.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "search/SmbContext.h"
#include "zul/core/GThread.h"

class SmbOpener : public GThread
{
public:
    // Returns 0, or why the listing failed (an errno value).
    using Lister = std::function<int(const std::string &url, std::vector<SmbEntry> &entries)>;
    // list: reads the listing instead of a context of the opener's own.
    // logins: where that context takes its logins from.
    SmbOpener(std::string url, int timeoutMs, Lister list = {}, std::shared_ptr<CredentialStore> logins = {});
    ~SmbOpener() override;

    // Openers that exist, abandoned ones still waiting for the network included.
    static int Alive();

    // Read by the walk only after the body has returned.
    bool Opened = false;
    int Error = 0;  // why it was not opened, or broke off
    std::vector<SmbEntry> Entries;

protected:
    int Main() override;

private:
    std::string url_;
    int timeoutMs_;
    Lister list_;
    std::shared_ptr<CredentialStore> logins_;
};

// A container's listing read by an opener that starts at once and is taken
// later, so that the walk goes on meanwhile. The limit counts from the start.
// An opener still busy when it is given up, or when the read goes, is
// abandoned.
class PendingListing
{
public:
    PendingListing(const std::string &url, int limitMs, SmbOpener::Lister list = {},
                   std::shared_ptr<CredentialStore> logins = {});
    ~PendingListing();
    PendingListing(const PendingListing &) = delete;
    PendingListing &operator=(const PendingListing &) = delete;

    // Waits for the listing until the limit, sleeping in wait(ms), which
    // returns true when the wait must end early. Returns 0 or why there is
    // none (an errno value); a second call has none.
    int Take(std::vector<SmbEntry> &entries, const std::function<bool(int ms)> &wait);

private:
    SmbOpener *opener_ = nullptr;  // null once taken, or when it could not start
    std::chrono::steady_clock::time_point deadline_;
};
