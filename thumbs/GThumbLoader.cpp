#include "thumbs/GThumbLoader.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "thumbs/GThumb.h"
#include "thumbs/GThumbView.h"
#include "zul/core/FileDevice.h"
#include "zul/core/VDirectory.h"
#include "zul/core/ZulString.h"

namespace {

// Ignoring case; names equal but for case keep a fixed order.
bool NameBefore(const std::string &a, const std::string &b)
{
    const auto foldedLess = [](char x, char y) { return LowerAscii(x) < LowerAscii(y); };
    if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), foldedLess))
        return true;
    const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), foldedLess);
    return !greater && a < b;
}

}  // namespace

GThumbLoader *GThumbLoader::Start(GThumbView *view, std::string folder)
{
    if (!view)
        return nullptr;
    auto *loader = new (std::nothrow) GThumbLoader(view, std::move(folder));
    if (!loader)
        return nullptr;
    loader->DeleteOnExit(true);
    if (!loader->Run(true)) {
        delete loader;
        return nullptr;
    }
    return loader;
}

GThumbLoader::GThumbLoader(GThumbView *view, std::string folder)
    : View(view), Folder(std::move(folder)), share_(view->Share()), generation_(share_->Generation.load())
{
    ++alive_;
}

GThumbLoader::~GThumbLoader()
{
    --alive_;
}

std::vector<std::string> GThumbLoader::ListFiles(const std::string &folder)
{
    std::vector<std::string> paths;
    std::unique_ptr<VDirectory> dir = FileDevice::Instance()->GetDir();
    if (!dir)
        return paths;
    const std::string base = folder.empty() || folder.back() != '/' ? folder + "/" : folder;
    for (bool more = dir->FirstEntry(base + "*"); more; more = dir->NextEntry()) {
        if (!dir->IsFolder())
            paths.push_back(base + dir->EntryName());
    }
    dir->EndListing();
    std::sort(paths.begin(), paths.end(), NameBefore);
    return paths;
}

bool GThumbLoader::Stale() const
{
    return StopRequested() || share_->Generation.load() != generation_;
}

// The thumbnails of a list of files, built by several threads and taken out
// in list order. Every index handed out by Take is stored by Put.
class GThumbLoader::Decodes
{
public:
    explicit Decodes(std::size_t count) : thumbs_(count), done_(count, false) {}

    // The next file to build, or none when all are handed out.
    std::optional<std::size_t> Take()
    {
        const std::size_t i = next_++;
        return i < thumbs_.size() ? std::optional(i) : std::nullopt;
    }
    void Put(std::size_t i, std::unique_ptr<GThumb> thumb)
    {
        std::lock_guard lock(mutex_);
        thumbs_[i] = std::move(thumb);
        done_[i] = true;
        changed_.notify_all();
    }
    // Waits up to a moment for the next thumbnail in order to be built.
    void WaitForNext()
    {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(50), [this] { return Ready(); });
    }
    // The next thumbnail in order when it is built (it may be none: not an
    // image); false when it is not built yet or all are out.
    bool NextInOrder(std::unique_ptr<GThumb> &thumb)
    {
        std::lock_guard lock(mutex_);
        if (!Ready())
            return false;
        thumb = std::move(thumbs_[taken_++]);
        return true;
    }
    bool AllOut() const
    {
        std::lock_guard lock(mutex_);
        return taken_ >= thumbs_.size();
    }

private:
    bool Ready() const { return taken_ < thumbs_.size() && done_[taken_]; }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::unique_ptr<GThumb>> thumbs_;
    std::vector<bool> done_;
    std::size_t taken_ = 0;  // thumbnails given out in order
    std::atomic<std::size_t> next_{0};
};

void GThumbLoader::Build(Decodes &decodes, const std::vector<std::string> &files)
{
    while (!Stale()) {
        const std::optional<std::size_t> i = decodes.Take();
        if (!i)
            return;
        decodes.Put(*i, std::make_unique<GThumb>(View, files[*i]));
        if (!DeliverInOrder(decodes, false))
            return;
    }
}

bool GThumbLoader::DeliverInOrder(Decodes &decodes, bool wait)
{
    for (;; wait = false) {
        if (wait)
            decodes.WaitForNext();
        // Taking the next thumbnail and appending it under one hold of the
        // view's lock keeps the order whichever thread built it.
        std::lock_guard lock(share_->Lock);
        if (Stale())
            return false;
        std::unique_ptr<GThumb> thumb;
        if (!decodes.NextInOrder(thumb))
            return true;
        if (thumb && thumb->Strip)
            View->Append(std::move(thumb));
    }
}

int GThumbLoader::Main()
{
    RunInBackground();  // the helpers started below inherit it
    const std::vector<std::string> files = ListFiles(Folder);
    Decodes decodes(files.size());
    // Helpers decode ahead; thumbnails still reach the view in sorted order.
    std::vector<std::thread> helpers;
    const unsigned cores = std::thread::hardware_concurrency();
    for (unsigned h = 1; h < std::clamp(cores, 1u, MaxDecoders) && h < files.size(); ++h) {
        try {
            helpers.emplace_back([this, &decodes, &files] { Build(decodes, files); });
        } catch (const std::system_error &) {
            break;  // fewer helpers
        }
    }
    Build(decodes, files);
    while (!Stale() && !decodes.AllOut() && DeliverInOrder(decodes, true)) {
    }
    // A stopped helper ends after the file it is reading, here, not in the view.
    for (std::thread &helper : helpers)
        helper.join();
    std::lock_guard lock(share_->Lock);
    if (!Stale())
        View->LoaderFinished(generation_);
    return 0;
}
