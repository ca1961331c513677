// The worker that fills a thumbnail view: lists a folder's files, sorts them
// by name ignoring case and builds a thumbnail of each file that an image
// filter can read, handing each to the view as soon as it is made. On a
// machine with more cores, helper threads of the loader decode ahead; the
// thumbnails still reach the view one by one in sorted order.
//
// A loader frees itself when its body returns. The view stops it by moving
// its share to a new generation, and never waits: a loader in the middle of
// a decode finishes that file on its own threads, sees under the share's
// lock that it is stale, and ends without touching the view.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "zul/core/GThread.h"

class GThumbView;
struct GThumbShare;

class GThumbLoader : public GThread
{
public:
    // Starts loading folder into view for the share's current generation.
    // The running loader, or none when no thread could be started.
    static GThumbLoader *Start(GThumbView *view, std::string folder);
    ~GThumbLoader() override;

    // Loaders whose objects exist (running or about to free themselves).
    static int Alive() { return alive_.load(); }

    // The files of folder that are not folders, full paths, sorted by name
    // ignoring case.
    static std::vector<std::string> ListFiles(const std::string &folder);

protected:
    int Main() override;

private:
    class Decodes;
    static constexpr unsigned MaxDecoders = 4;

    GThumbLoader(GThumbView *view, std::string folder);
    bool Stale() const;
    // Builds thumbnails of files until all are taken or the loader is stale,
    // handing over after each those that are ready in order.
    void Build(Decodes &decodes, const std::vector<std::string> &files);
    // Hands the thumbnails that are ready, in order, to the view (waiting a
    // moment for the next when wait is set); false once the loader is stale.
    bool DeliverInOrder(Decodes &decodes, bool wait);

    GThumbView *View;
    std::string Folder;
    std::shared_ptr<GThumbShare> share_;
    int generation_;
    static inline std::atomic<int> alive_{0};
};
