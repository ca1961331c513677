#include "search/SmbOpener.h"

#include <atomic>

namespace
{
std::atomic<int> alive{0};
}

SmbOpener::SmbOpener(std::string url, int timeoutMs, Lister list, std::shared_ptr<CredentialStore> logins)
    : url_(std::move(url)), timeoutMs_(timeoutMs), list_(std::move(list)), logins_(std::move(logins))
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
        Error = list_(url_, Entries);
        Opened = Error == 0;
        return 0;
    }
    SmbContext context(timeoutMs_, logins_);
    Opened = context.List(url_, Entries);
    Error = context.Error();
    return 0;
}
