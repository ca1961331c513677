// The worker that fills a thumbnail view. Opening a folder, it lists the
// folder's files, sorts them by name ignoring case and gives every file that
// an image filter takes by its first bytes a cell of the view at once (see
// ThumbListing; its helper threads share the checking of first bytes). Then
// it makes the pictures the view asks for (the cells in view first, see
// ThumbSchedule), from the shared thumbnail cache or by decoding, and hands
// each to the view as soon as it is made. On a machine with more cores,
// helper threads make pictures too. A loader ends when the view wants no
// more pictures; the view starts another without listing when it does again.
//
// A loader frees itself when its body returns. The view stops it by moving
// its share to a new generation, and never waits: a loader in the middle of
// a decode finishes that file on its own threads, sees under the share's
// lock that it is stale, and ends without touching the view.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "zul/core/GThread.h"

class GThumbView;
class ThumbCache;
class ThumbListing;
struct GThumbShare;

class GThumbLoader : public GThread
{
public:
    // Starts a loader for the share's current generation: listing folder
    // into view first when list is set. Called on the user interface thread.
    // The running loader, or none when no thread could be started.
    static GThumbLoader *Start(GThumbView *view, std::string folder, bool list);
    ~GThumbLoader() override;

    // Loaders whose objects exist (running or about to free themselves).
    static int Alive() { return alive_.load(); }

protected:
    int Main() override;

private:
    static constexpr unsigned MaxDecoders = 4;

    GThumbLoader(GThumbView *view, std::string folder, bool list);
    bool Stale() const;
    // Checks first bytes beside the helpers, gives the view a cell for each
    // image once all are checked, and then lets the helpers on (listed).
    void AddCells(ThumbListing &listing, std::atomic<bool> &listed);
    // Makes the pictures the view asks for until it asks for none or the
    // loader is stale.
    void Make(const ThumbCache *cache);

    GThumbView *View;
    std::string Folder;
    bool list_;
    std::string cacheRoot_;  // copied from the view: empty when not used
    std::shared_ptr<GThumbShare> share_;
    int generation_;
    static inline std::atomic<int> alive_{0};
};
