#include "search/SmbOpener.h"

#include <atomic>

namespace
{
std::atomic<int> alive{0};
}

SmbOpener::SmbOpener(std::string url, int timeoutMs) : url_(std::move(url)), timeoutMs_(timeoutMs)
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
    SmbContext context(timeoutMs_);
    Opened = context.List(url_, Entries);
    return 0;
}
