/*
 * Runs one loading job on its own thread and frees itself afterwards. Main lists the folder when
 * asked to, has AddCells give the view its cells, then loops in Make, which takes a cell from the
 * view, makes its picture unlocked and hands it back; up to three helper threads run the same
 * loop. View may be touched only under the share's lock and after Stale has said no under that
 * same lock, because a stale loader's view may already be gone.
 */
#include "thumbs/GThumbLoader.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "thumbs/GThumb.h"
#include "thumbs/GThumbView.h"
#include "thumbs/ThumbCache.h"
#include "thumbs/ThumbListing.h"
#include "thumbs/ThumbMaker.h"

GThumbLoader *GThumbLoader::Start(GThumbView *view, std::string folder, bool list)
{
    if (!view)
        return nullptr;
    auto *loader = new (std::nothrow) GThumbLoader(view, std::move(folder), list);
    if (!loader)
        return nullptr;
    // Set before Run, because the new thread may reach its end before Run returns.
    loader->DeleteOnExit(true);
    if (!loader->Run(true)) {
        delete loader;
        return nullptr;
    }
    return loader;
}

// Copies what it needs from the view while still on the caller's thread. Owning a part of the
// share keeps the lock and the generation usable after the view is gone.
GThumbLoader::GThumbLoader(GThumbView *view, std::string folder, bool list)
    : View(view), Folder(std::move(folder)), list_(list), cacheRoot_(view->CacheRoot),
      firstScreen_(view->FirstScreenCells()), share_(view->Share()),
      generation_(share_->Generation.load())
{
    ++alive_;
}

GThumbLoader::~GThumbLoader()
{
    --alive_;
}

bool GThumbLoader::Stale() const
{
    return StopRequested() || share_->Generation.load() != generation_;
}

void GThumbLoader::Make(const ThumbCache *cache)
{
    while (!Stale()) {
        GThumb *thumb = nullptr;
        std::string file;
        {
            std::lock_guard lock(share_->Lock);
            if (Stale() || !(thumb = View->NextToMake()))
                return;
            // Copied under the lock: once that is released, a clearing may free the thumbnail.
            file = thumb->File;
        }
        ThumbPicture picture = MakeThumbPicture(file, cache);
        std::lock_guard lock(share_->Lock);
        // Checked before thumb is used, as Clear also frees cells still being made.
        if (Stale())
            return;
        View->Made(thumb, std::move(picture));
    }
}

int GThumbLoader::Main()
{
    // The user waits for the listing at the thread's own priority; the
    // pictures are made in the background.
    std::unique_ptr<ThumbListing> listing;
    if (list_)
        listing = std::make_unique<ThumbListing>(Folder);
    std::unique_ptr<ThumbCache> cache;
    if (!cacheRoot_.empty())
        cache = std::make_unique<ThumbCache>(cacheRoot_, Folder);
    // The helpers check first bytes beside this thread, then make pictures
    // once the cells are in the view.
    std::atomic<bool> listed{!listing};
    const auto help = [this, &listing, &listed, &cache] {
        if (listing) {
            listing->Check([this] { return Stale(); });
            listed.wait(false);
        }
        RunInBackground();
        Make(cache.get());
    };
    std::vector<std::thread> helpers;
    const unsigned cores = std::thread::hardware_concurrency();
    // This thread counts as one decoder: 8 cores clamp to 4 and give three helpers, while 0,
    // meaning unknown, clamps to 1 and gives none.
    for (unsigned h = 1; h < std::clamp(cores, 1u, MaxDecoders); ++h) {
        try {
            helpers.emplace_back(help);
        } catch (const std::system_error &) {
            break;  // fewer helpers
        }
    }
    if (listing)
        AddCells(*listing, cache.get(), listed);
    RunInBackground();
    Make(cache.get());
    // A stopped helper ends after the file it is reading, here, not in the view.
    for (std::thread &helper : helpers)
        helper.join();
    std::lock_guard lock(share_->Lock);
    if (!Stale())
        View->LoaderFinished(generation_);
    return 0;
}

void GThumbLoader::AddCells(ThumbListing &listing, const ThumbCache *cache, std::atomic<bool> &listed)
{
    std::vector<ThumbPicture> first = MakeFirstScreen(listing, cache);
    listing.Check([this] { return Stale(); });
    listing.WaitChecked();
    const std::vector<std::string> files = listing.Images();
    {
        std::lock_guard lock(share_->Lock);
        if (!Stale())
            View->AddCells(files, std::move(first));
    }
    // Set even when stale, or the helpers would wait for ever and Main would hang in join.
    listed = true;
    listed.notify_all();
}

std::vector<ThumbPicture> GThumbLoader::MakeFirstScreen(ThumbListing &listing, const ThumbCache *cache)
{
    std::optional<std::vector<std::string>> files;
    while (!(files = listing.Leading(firstScreen_))) {
        // The leading files are in other threads' batches: they end soon.
        if (!listing.CheckBatch([this] { return Stale(); }))
            listing.WaitChecked();
    }
    std::vector<ThumbPicture> pictures;
    for (const std::string &file : *files) {
        if (Stale())
            break;
        pictures.push_back(MakeThumbPicture(file, cache));
    }
    return pictures;
}
