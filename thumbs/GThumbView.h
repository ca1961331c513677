// Page "Thumbs": the thumbnails of one folder in a grid of fixed cells that
// flows left to right and scrolls vertically, with selection, a menu on a
// thumbnail ("Open", "Delete", "Properties") and one on the background
// ("Browse...", "Empty").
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
#include <vector>

#include "thumbs/GThumb.h"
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
    // The strips' depth, asked of the screen once, where the view is made: the
    // loader cannot ask it under the lock that a paint waits for.
    const int stripBits_;
};
