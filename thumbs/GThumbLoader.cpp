#include "thumbs/GThumbLoader.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "thumbs/GThumb.h"
#include "thumbs/GThumbView.h"
#include "thumbs/ThumbCache.h"
#include "thumbs/ThumbMaker.h"
#include "zul/core/FileAccess.h"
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

GThumbLoader *GThumbLoader::Start(GThumbView *view, std::string folder, bool list)
{
    if (!view)
        return nullptr;
    auto *loader = new (std::nothrow) GThumbLoader(view, std::move(folder), list);
    if (!loader)
        return nullptr;
    loader->DeleteOnExit(true);
    if (!loader->Run(true)) {
        delete loader;
        return nullptr;
    }
    return loader;
}

GThumbLoader::GThumbLoader(GThumbView *view, std::string folder, bool list)
    : View(view), Folder(std::move(folder)), list_(list), cacheRoot_(view->CacheRoot), share_(view->Share()),
      generation_(share_->Generation.load())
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
    const std::string base = WithSlash(folder);
    for (bool more = dir->FirstEntry(base + "*"); more; more = dir->NextEntry()) {
        if (!dir->IsFolder())
            paths.push_back(base + dir->EntryName());
    }
    dir->EndListing();
    std::sort(paths.begin(), paths.end(), NameBefore);
    return paths;
}

std::vector<std::string> GThumbLoader::ListImages(const std::string &folder)
{
    std::vector<std::string> files = ListFiles(folder);
    std::erase_if(files, [](const std::string &file) { return !LooksLikeImage(file); });
    return files;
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
            file = thumb->File;
        }
        ThumbPicture picture = MakeThumbPicture(file, cache);
        std::lock_guard lock(share_->Lock);
        if (Stale())
            return;
        View->Made(thumb, std::move(picture));
    }
}

int GThumbLoader::Main()
{
    RunInBackground();  // the helpers started below inherit it
    if (list_) {
        const std::vector<std::string> files = ListImages(Folder);
        std::lock_guard lock(share_->Lock);
        if (Stale())
            return 0;
        View->AddCells(files);
    }
    std::unique_ptr<ThumbCache> cache;
    if (!cacheRoot_.empty())
        cache = std::make_unique<ThumbCache>(cacheRoot_, Folder);
    std::vector<std::thread> helpers;
    const unsigned cores = std::thread::hardware_concurrency();
    for (unsigned h = 1; h < std::clamp(cores, 1u, MaxDecoders); ++h) {
        try {
            helpers.emplace_back([this, &cache] { Make(cache.get()); });
        } catch (const std::system_error &) {
            break;  // fewer helpers
        }
    }
    Make(cache.get());
    // A stopped helper ends after the file it is reading, here, not in the view.
    for (std::thread &helper : helpers)
        helper.join();
    std::lock_guard lock(share_->Lock);
    if (!Stale())
        View->LoaderFinished(generation_);
    return 0;
}
