#include "search/SmbOpener.h"

#include <atomic>

namespace
{
std::atomic<int> alive{0};
}

SmbOpener::SmbOpener(std::string url, int timeoutMs, Lister list)
    : url_(std::move(url)), timeoutMs_(timeoutMs), list_(std::move(list))
{
    alive++;
}

SmbOpener::~SmbOpener()
{
    Terminate();
    alive--;
}

int SmbOpener::Alive()
{
    return alive.load();
}

int SmbOpener::Main()
{
    if (list_)
    {
        Opened = list_(url_, Entries);
        return 0;
    }
    SmbContext context(timeoutMs_);
    Opened = context.List(url_, Entries);
    return 0;
}
