#include "thumbs/GThumbLoader.h"

#include <algorithm>
#include <new>

#include "thumbs/GThumb.h"
#include "thumbs/GThumbView.h"
#include "zul/core/FileDevice.h"
#include "zul/core/VDirectory.h"

namespace {

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Ignoring case; names equal but for case keep a fixed order.
bool NameBefore(const std::string &a, const std::string &b)
{
    const bool less = std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                   [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
    if (less)
        return true;
    const bool greater = std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(),
                                                      [](char x, char y) { return LowerAscii(x) < LowerAscii(y); });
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

bool GThumbLoader::Deliver(std::unique_ptr<GThumb> thumb)
{
    std::lock_guard lock(share_->Lock);
    if (Stale())
        return false;
    View->Append(std::move(thumb));
    return true;
}

int GThumbLoader::Main()
{
    for (const std::string &path : ListFiles(Folder)) {
        if (Stale())
            return 0;
        auto thumb = std::make_unique<GThumb>(View, path);
        if (thumb->Strip && !Deliver(std::move(thumb)))
            return 0;
    }
    std::lock_guard lock(share_->Lock);
    if (!Stale())
        View->LoaderFinished(generation_);
    return 0;
}
