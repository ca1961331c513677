// Opens and reads one network container (the network's root, a workgroup or
// a server) on a thread of its own, because a libsmbclient call cannot be
// interrupted and a server may never answer. The walk waits for it up to a
// limit and otherwise abandons it: the opener then ends whenever its call
// returns and frees its context and itself. It owns copies of everything it
// reads and its own context, which no other thread touches.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "search/SmbContext.h"
#include "zul/core/GThread.h"

class SmbOpener : public GThread
{
public:
    using Lister = std::function<bool(const std::string &url, std::vector<SmbEntry> &entries)>;
    // list: reads the listing instead of a context of the opener's own.
    SmbOpener(std::string url, int timeoutMs, Lister list = {});
    ~SmbOpener() override;

    // Openers that exist, abandoned ones still waiting for the network included.
    static int Alive();

    // Read by the walk only after the body has returned.
    bool Opened = false;
    std::vector<SmbEntry> Entries;

protected:
    int Main() override;

private:
    std::string url_;
    int timeoutMs_;
    Lister list_;
};
