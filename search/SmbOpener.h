// Opens and reads one network container (the network's root, a workgroup or
// a server) on a thread of its own, because a libsmbclient call cannot be
// interrupted and a server may never answer. The walk waits for it up to a
// limit and otherwise abandons it: the opener then ends whenever its call
// returns and frees its context and itself. It owns copies of everything it
// reads and its own context, which no other thread touches.
#pragma once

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
