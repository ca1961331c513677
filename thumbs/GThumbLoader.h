// The worker that fills a thumbnail view. Opening a folder, it lists the
// folder's files, sorts them by name ignoring case and gives every file that
// an image filter takes by its first bytes a cell of the view at once (see
// ThumbListing; its helper threads share the checking of first bytes). The
// cells of the first screen come with their pictures: the loader makes them
// as soon as the leading files are checked, while its helpers check on. Then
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
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "zul/core/GThread.h"

class GThumbView;
class ThumbCache;
class ThumbListing;
struct GThumbShare;
struct ThumbPicture;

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
    // image once all are checked, those of the first screen with their
    // pictures, and then lets the helpers on (listed).
    void AddCells(ThumbListing &listing, const ThumbCache *cache, std::atomic<bool> &listed);
    // The pictures of the first screen's images, made as soon as the files
    // up to them are checked; fewer when the loader goes stale.
    std::vector<ThumbPicture> MakeFirstScreen(ThumbListing &listing, const ThumbCache *cache);
    // Makes the pictures the view asks for until it asks for none or the
    // loader is stale.
    void Make(const ThumbCache *cache);

    GThumbView *View;
    std::string Folder;
    bool list_;
    std::string cacheRoot_;  // copied from the view: empty when not used
    std::size_t firstScreen_;  // the cells the view shows at its size, copied
    std::shared_ptr<GThumbShare> share_;
    int generation_;
    static inline std::atomic<int> alive_{0};
};
