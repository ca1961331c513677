/*
 * Reads a listing on a thread of its own and hands it over under a deadline. PendingListing starts
 * the opener; Take polls until it has exited, then moves the result out and deletes it, or
 * abandons it. After Abandon the pointer must not be used, since the opener frees itself.
 */
#include "search/SmbOpener.h"

#include <atomic>
#include <cerrno>

namespace
{
std::atomic<int> alive{0};
// How often a wait for a listing looks whether its opener is done.
constexpr int PollMs = 10;
}  // namespace

SmbOpener::SmbOpener(std::string url, int timeoutMs, Lister list, std::shared_ptr<CredentialStore> logins)
    : url_(std::move(url)), timeoutMs_(timeoutMs), list_(std::move(list)), logins_(std::move(logins))
{
    alive++;
}

SmbOpener::~SmbOpener()
{
    // Runs before the members are destroyed, because Main uses them on its own thread.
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

PendingListing::PendingListing(const std::string &url, int limitMs, SmbOpener::Lister list,
                               std::shared_ptr<CredentialStore> logins)
    : opener_(new SmbOpener(url, limitMs, std::move(list), std::move(logins))),
      deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs))
{
    if (!opener_->Run(true))
    {
        delete opener_;
        opener_ = nullptr;
    }
}

PendingListing::~PendingListing()
{
    // It cannot be interrupted: it ends and frees itself later (at once when done).
    if (opener_)
        opener_->Abandon();
}

int PendingListing::Take(std::vector<SmbEntry> &entries, const std::function<bool(int ms)> &wait)
{
    if (!opener_)
        return EAGAIN;
    // When wait asks for an early end, the result is ETIMEDOUT as well, unless the opener has
    // exited by then.
    while (!opener_->IsExited() && std::chrono::steady_clock::now() < deadline_ && !wait(PollMs))
    {
    }
    if (!opener_->IsExited())
    {
        opener_->Abandon();
        opener_ = nullptr;
        return ETIMEDOUT;
    }
    int error = opener_->Error;
    // Handed over even with an error: a listing that broke off still gives the entries read
    // before.
    entries = std::move(opener_->Entries);
    delete opener_;
    opener_ = nullptr;
    return error;
}
