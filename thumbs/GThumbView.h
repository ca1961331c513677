// Page "Thumbs": the thumbnails of one folder in a grid of fixed cells that
// flows left to right and scrolls vertically, with selection, a menu on a
// thumbnail ("Open", "Delete", "Properties") and one on the background
// ("Browse...", "Empty").
//
// Every image of the folder has its cell at once; pictures are made for the
// cells in view and ahead of it, and strips beyond a memory budget are
// dropped, least recently seen first, their cells made again when seen.
//
// Threads: a GThumbLoader fills the view while the user interface paints and
// clicks. Thumbs, Strips, CurStrip, StripUsed and the thumbnails' fields are
// shared under the one lock of GThumbShare, held briefly on both sides and
// never across a decode or a menu. Clearing the view moves the share to a new
// generation; a loader of an older generation sees that under the lock and
// never touches the view again.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "thumbs/GThumb.h"
#include "thumbs/ThumbSchedule.h"
#include "zul/core/GColour.h"
#include "zul/gui/GLayout.h"

class GSurface;
class GThumbLoader;
class ObjProperties;

inline constexpr int ThumbCellWidth = 97;
inline constexpr int ThumbCellHeight = 117;
inline constexpr int ThumbStripWidth = 2880;  // thirty full-width thumbnails
inline constexpr COLOUR ThumbBackgroundColour = 0xFFFFFF;
inline constexpr COLOUR ThumbSelectedColour = 0xC0C0C0;
inline constexpr int ThumbHintColour = 7;  // ZulColour index, grey text
// Settings: the memory the strips may take, in megabytes, and whether the
// desktop's shared thumbnail cache is read and written (1) or not (0).
inline constexpr const char *ThumbMemoryKey = "ThumbView_MemoryMB";
inline constexpr int ThumbMemoryDefaultMB = 256;
inline constexpr const char *ThumbCacheKey = "ThumbView_SharedCache";

// Menu command ids of the view.
enum ThumbCommand
{
    IDM_THUMB_OPEN = 1000,
    IDM_THUMB_BROWSE = 1000,
    IDM_THUMB_DELETE = 1001,
    IDM_THUMB_PROPERTIES = 1002,
    IDM_THUMB_EMPTY = 1003
};

// What the view and its loaders share.
struct GThumbShare
{
    std::mutex Lock;
    // Moves on at every clearing; written under Lock, read anywhere.
    std::atomic<int> Generation{0};
};

class GThumbView : public GLayout
{
public:
    // settings: the program's store, for "ThumbView_DefDir"; may be none.
    explicit GThumbView(ObjProperties *settings);
    ~GThumbView() override;  // stops the loader without waiting for it

    int FirstVisible = -1;  // index of the first thumbnail painted at the last paint
    std::vector<std::unique_ptr<GSurface>> Strips;
    GSurface *CurStrip = nullptr;
    int StripUsed = 0;  // columns of CurStrip in use
    ObjProperties *Settings = nullptr;
    std::vector<std::unique_ptr<GThumb>> Thumbs;  // in display order
    // The loader filling the view, or none. Only an identity: the loader frees
    // itself, so the view never calls it.
    GThumbLoader *Loader = nullptr;
    // Taken from the settings when a folder is opened.
    std::int64_t MemoryBudget = std::int64_t(ThumbMemoryDefaultMB) << 20;
    std::string CacheRoot;  // the shared cache's folder; empty: not used

    // The cells a screen of the view's present size shows from the top, and
    // the row below them; none while the view has no size. The UI thread's.
    std::size_t FirstScreenCells();
    // Clears the view and, for a folder, starts loading it.
    void OpenFolder(const char *folder);
    // Stops the loader (asks, never waits) and drops every thumbnail and strip.
    void Clear();

    // For the loader, with the share's lock held.
    // Copies image into the current strip (a new one when it has no room):
    // strip and source then name the place. False, changing nothing, without
    // an image or a region, or when no strip can be had.
    bool AddToStrip(GSurface *image, GSurface *&strip, GRegion *source);
    // Moves the thumbnail's picture into a strip, appends it and repaints.
    void Append(std::unique_ptr<GThumb> thumb);
    // Appends a cell for each file, in order, the first of them with the
    // pictures made for them, the rest without, and repaints.
    void AddCells(const std::vector<std::string> &files, std::vector<ThumbPicture> first);
    // The next cell whose picture is wanted, now marked as being made; none
    // when nothing is wanted.
    GThumb *NextToMake();
    // The picture of thumb (from NextToMake) is made: into a strip with it.
    void Made(GThumb *thumb, ThumbPicture picture);
    // The bytes the strips hold.
    std::int64_t StripBytes() const { return stripBytes_; }
    // The loader of generation has listed everything.
    void LoaderFinished(int generation);
    // Selects thumb alone (a click without Ctrl).
    void SelectOnly(const GThumb *thumb);

    std::shared_ptr<GThumbShare> Share() const { return share_; }

    int OnNotify(GView *ctrl, int flags) override;
    bool Pour(GComplexRegion &free) override;
    void OnPaint(GSurface *surface) override;
    void OnMouseClick(GMouse &m) override;

private:
    struct StripUse
    {
        std::uint64_t LastSeen = 0;    // the paint that last showed one of its cells
        std::vector<GThumb *> Users;  // the cells whose pictures it holds
    };

    // Puts the picture of thumb into a strip and drops strips over budget.
    void Place(GThumb &thumb);
    // Drops least recently seen strips until the budget holds, sparing the
    // strip being filled and those shown by the last paint.
    void KeepBudget();
    void DropStrip(const GSurface *strip);
    bool RoomForStrip() const;
    // Starts a loader for the cells still wanted when none runs.
    void MakeWanted();
    // Takes their places from the cells painted last (the lock is held).
    void ForgetCells();
    // The first painted thumbnail whose cell holds x, y; the lock is held.
    GThumb *HitTest(int x, int y);
    void RunThumbMenu(GMouse &m, const std::string &file, const std::string &properties);
    void RunBackgroundMenu(GMouse &m);
    void Browse();
    // Moves the selected files to the trash and drops their thumbnails.
    void DeleteSelected();
    // Screen position of a point of the view.
    bool ScreenPoint(const GMouse &m, int &x, int &y);
    void PaintHint(GSurface *surface);

    std::shared_ptr<GThumbShare> share_ = std::make_shared<GThumbShare>();
    int lastVisible_ = -1;  // index of the last thumbnail painted at the last paint
    std::string folder_;  // the folder shown
    ThumbSchedule schedule_;
    std::unordered_map<const GSurface *, StripUse> stripUse_;
    std::int64_t stripBytes_ = 0;
    std::uint64_t paints_ = 0;
    // Deleted cells whose pictures a loader thread is still making.
    std::vector<std::unique_ptr<GThumb>> removed_;
    // The strips' depth, asked of the screen once, where the view is made: the
    // loader cannot ask it under the lock that a paint waits for.
    const int stripBits_;
};
