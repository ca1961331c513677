/*
 * Shows a folder's thumbnails as a scrolling grid, with their pictures packed side by side into
 * wide strip surfaces. Loader threads call AddCells, NextToMake and Made with the share's lock
 * held; the user interface thread paints, takes clicks and runs the menus, locking for itself.
 * Each paint records where the cells lie, which is what HitTest searches, and tells the schedule
 * what was seen, after which MakeWanted starts a loader if pictures are missing and none runs.
 * Clear ends a round of loading by moving the generation on under the lock.
 */
#include "thumbs/GThumbView.h"

#include <algorithm>
#include <set>

#include <QPoint>
#include <QWidget>

#include "thumbs/GThumbLoader.h"
#include "thumbs/ThumbCache.h"
#include "zul/core/GSurface.h"
#include "zul/core/ObjProperties.h"
#include "zul/core/ZulTrash.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GFileSelect.h"
#include "zul/gui/GFont.h"
#include "zul/gui/GScrollBar.h"
#include "zul/gui/GSubMenu.h"
#include "zul/gui/GdcDevice.h"
#include "zul/gui/ResourceIds.h"
#include "zul/gui/ZulColour.h"
#include "zul/gui/ZulExecute.h"
#include "zul/gui/ZulMsg.h"

namespace {

constexpr const char *DefDirKey = "ThumbView_DefDir";
constexpr int HintInset = 5;

// Where the grid of a view width pixels wide puts its cells: PerRow cells a
// row, whose last ends no further right than the pixel at width. A view
// narrower than a cell wraps before its first cell too, leaving the first
// row empty (Skip).
struct ThumbGrid
{
    // With cells 97 wide, a width of 290 gives (290 - 96) / 97 + 1 = 3 cells, the last covering
    // columns 194 to 290; at 289 only two fit. Widths below 96 still get one cell a row, so PerRow
    // is safe to divide by, but Skip becomes 1.
    explicit ThumbGrid(int width)
        : PerRow(std::max((width - ThumbCellWidth + 1) / ThumbCellWidth + 1, 1)), Skip(width < ThumbCellWidth - 1 ? 1 : 0)
    {
    }
    int RowOf(std::size_t i) const { return int(i / std::size_t(PerRow)) + Skip; }
    // The first cell of row (or where it would be).
    std::size_t FirstIn(int row) const { return std::size_t(std::max(row - Skip, 0)) * std::size_t(PerRow); }
    // The cells of row, of count in all.
    int CellsIn(int row, std::size_t count) const
    {
        // The first index is capped at count so that the unsigned subtraction cannot wrap: of 10
        // cells at three a row, row 3 holds 10 - 9 = 1 and row 4 holds 10 - 10 = 0.
        return row < Skip ? 0 : int(std::min(count - std::min(FirstIn(row), count), std::size_t(PerRow)));
    }
    // top is where row 0 starts, negative once scrolled. At three a row and top -100, cell 4 is in
    // column 1 of row 1 and starts at x 97, y -100 + 117 = 17.
    GRegion CellOf(std::size_t i, int top) const
    {
        GRegion cell(0, 0, ThumbCellWidth - 1, ThumbCellHeight - 1);
        cell.Offset(int(i % std::size_t(PerRow)) * ThumbCellWidth, top + RowOf(i) * ThumbCellHeight);
        return cell;
    }

    const int PerRow;
    const int Skip;
};

// The screen's depth, but at least 16 bits.
int StripBits()
{
    GdcDevice *device = GdcDevice::Instance();
    return std::max(device ? device->GetBits() : 32, 16);
}

}  // namespace

GThumbView::GThumbView(ObjProperties *settings)
    : Settings(settings), CacheRoot(ThumbCache::DefaultRoot()), stripBits_(StripBits())
{
    SetScrollBars(false, true);
    // OnNotify knows the scroll bar by this id; without it scrolling would not repaint.
    if (GScrollBar *bar = GetVScroll())
        bar->SetId(IDC_THUMB_SCROLL);
}

// Clearing moves the generation on, which keeps a running loader off the freed view; the loader's
// own hold on the share keeps the lock alive for it.
GThumbView::~GThumbView()
{
    Clear();
}

std::size_t GThumbView::FirstScreenCells()
{
    if (X() <= 0 || Y() <= 0)
        return 0;
    const ThumbGrid grid(X());
    // A height of 300 shows 299 / 117 + 1 = 3 rows. At three cells a row FirstIn(4) then gives 12,
    // which counts the row below as well.
    const int rows = (Y() - 1) / ThumbCellHeight + 1;  // the last one maybe in part
    return grid.FirstIn(rows + 1);
}

void GThumbView::OpenFolder(const char *folder)
{
    Clear();  // from here no loader touches the view: the budget may change
    int megabytes = ThumbMemoryDefaultMB, shared = 1;
    // The clamp keeps a zero or negative setting from leaving no budget, and the 64-bit shift
    // turns megabytes into bytes without overflow.
    if (Settings && Settings->Get(ThumbMemoryKey, megabytes))
        MemoryBudget = std::int64_t(std::clamp(megabytes, 1, 1 << 20)) << 20;
    if (Settings && Settings->Get(ThumbCacheKey, shared))
        CacheRoot = shared ? ThumbCache::DefaultRoot() : std::string();
    if (folder) {
        folder_ = folder;
        // Started last, because the loader copies CacheRoot when it is constructed.
        Loader = GThumbLoader::Start(this, folder_, true);
    }
    Invalidate(nullptr, false);
}

// The generation and the thumbnails change under one lock, so a loader either finishes its step
// first or finds itself stale. Cells being made are freed too; their makers check the generation
// before using the pointer again.
void GThumbView::Clear()
{
    std::lock_guard lock(share_->Lock);
    ++share_->Generation;
    Loader = nullptr;
    Thumbs.clear();
    Strips.clear();
    CurStrip = nullptr;
    StripUsed = 0;
    FirstVisible = -1;
    lastVisible_ = -1;
    folder_.clear();
    schedule_.Reset();
    stripUse_.clear();
    stripBytes_ = 0;
    removed_.clear();
}

bool GThumbView::AddToStrip(GSurface *image, GSurface *&strip, GRegion *source)
{
    if (!image || !source)
        return false;
    // Pictures are never split. With 2800 of 2880 columns used, one 96 wide does not fit in the 80
    // left, so a new strip is begun and those columns stay empty.
    if (!CurStrip || CurStrip->X() - StripUsed < image->X()) {
        auto fresh = std::make_unique<GMemDC>();
        if (!fresh->Create(ThumbStripWidth, ThumbSize, stripBits_))
            return false;
        StripUsed = 0;
        CurStrip = fresh.get();
        // Counts as seen by the latest paint, so KeepBudget spares the strip until a later paint
        // has passed without showing it.
        stripUse_[CurStrip].LastSeen = paints_;
        stripBytes_ += std::int64_t(CurStrip->GetRowStep()) * CurStrip->Y();
        Strips.push_back(std::move(fresh));
    }
    strip = CurStrip;
    source->ZOff(image->X() - 1, image->Y() - 1);
    source->Offset(StripUsed, 0);
    CurStrip->Blt(source->x1, source->y1, image);
    StripUsed += source->X();
    return true;
}

// Place may run first because strips remember the thumbnail's own address, which does not change
// when its owning pointer moves into Thumbs.
void GThumbView::Append(std::unique_ptr<GThumb> thumb)
{
    if (!thumb)
        return;
    Place(*thumb);
    Thumbs.push_back(std::move(thumb));
    Invalidate(nullptr, false);
}

void GThumbView::AddCells(const std::vector<std::string> &files, std::vector<ThumbPicture> first)
{
    const std::size_t from = Thumbs.size();
    Thumbs.reserve(from + files.size());
    for (const std::string &file : files)
        Thumbs.push_back(std::make_unique<GThumb>(this, file, ThumbLater{}));
    // Picture i belongs to file i. With 200 files and 12 pictures, the first 12 new cells are
    // filled here and the other 188 are left for NextToMake.
    for (std::size_t i = 0; i < first.size() && from + i < Thumbs.size(); ++i)
        Made(Thumbs[from + i].get(), std::move(first[i]));
    Invalidate(nullptr, false);
}

GThumb *GThumbView::NextToMake()
{
    const std::optional<std::size_t> next = schedule_.Next(Thumbs, RoomForStrip());
    if (!next)
        return nullptr;
    GThumb *thumb = Thumbs[*next].get();
    // DeleteSelected relies on this mark: it tells that a loader thread holds a pointer to the
    // cell, so the cell must not be freed yet.
    thumb->State = ThumbState::MAKING;
    return thumb;
}

void GThumbView::Made(GThumb *thumb, ThumbPicture picture)
{
    if (!thumb)
        return;
    // The cell was deleted while its picture was being made. Erasing it from removed_ frees it, so
    // thumb must not be used after that.
    if (thumb->Removed) {
        std::erase_if(removed_, [thumb](const auto &gone) { return gone.get() == thumb; });
        return;
    }
    thumb->TakePicture(std::move(picture));
    Place(*thumb);
    Invalidate(nullptr, false);
}

// When AddToStrip fails the thumbnail keeps whatever Image it has. Otherwise the strip holds the
// pixels, the separate surface is freed, and the cell is entered as a user so that DropStrip can
// reach it.
void GThumbView::Place(GThumb &thumb)
{
    if (!AddToStrip(thumb.Image.get(), thumb.Strip, &thumb.Source))
        return;
    thumb.Image.reset();
    stripUse_[thumb.Strip].Users.push_back(&thumb);
    KeepBudget();
}

// Reckons a new strip from its nominal size: at 32 bits a row takes 2880 * 4 = 11520 bytes.
// stripBytes_ itself is counted from the real row step.
bool GThumbView::RoomForStrip() const
{
    const std::int64_t strip = std::int64_t(ThumbStripWidth) * ThumbSize * (stripBits_ / 8);
    return stripBytes_ + strip <= MemoryBudget;
}

void GThumbView::KeepBudget()
{
    while (stripBytes_ > MemoryBudget) {
        const GSurface *oldest = nullptr;
        // Starting at the current paint leaves out strips it showed. At paint 10, with strips last
        // seen at 10, 7 and 4, the one from 4 goes first, then 7, and 10 stays even over budget.
        std::uint64_t when = paints_;
        for (const auto &[strip, use] : stripUse_) {
            if (strip != CurStrip && use.LastSeen < when) {
                oldest = strip;
                when = use.LastSeen;
            }
        }
        if (!oldest)
            return;  // all in view: the screen's pictures stay
        DropStrip(oldest);
    }
}

// The cells let go of their pictures before the surface is freed. The stripUse_ entry must go too,
// as its key is an address that a later strip could get again. KeepBudget, the caller, passes over
// CurStrip, so that never dangles.
void GThumbView::DropStrip(const GSurface *strip)
{
    const auto use = stripUse_.find(strip);
    if (use == stripUse_.end())
        return;
    for (GThumb *thumb : use->second.Users)
        thumb->DropPicture();
    stripUse_.erase(use);
    stripBytes_ -= std::int64_t(strip->GetRowStep()) * strip->Y();
    std::erase_if(Strips, [strip](const auto &s) { return s.get() == strip; });
}

// Only asks the schedule and marks no cell; the new loader chooses again through NextToMake. The
// lock must not be held by the caller, as it is taken here.
void GThumbView::MakeWanted()
{
    if (Loader || folder_.empty())
        return;
    bool wanted = false;
    {
        std::lock_guard lock(share_->Lock);
        wanted = schedule_.Next(Thumbs, RoomForStrip()).has_value();
    }
    if (wanted)
        Loader = GThumbLoader::Start(this, folder_, false);
}

// Called on a loader thread with the lock held, so it only posts: MakeWanted takes the same lock
// and belongs to the user interface thread.
void GThumbView::LoaderFinished(int generation)
{
    // Only the current loader's message clears Loader; an older one's finds
    // the generation moved on.
    PostUi([this, generation] {
        if (share_->Generation.load() != generation)
            return;
        Loader = nullptr;
        // The user may have scrolled on since the loader found nothing to do.
        MakeWanted();
    });
}

// With no thumbnail given, everything is deselected.
void GThumbView::SelectOnly(const GThumb *thumb)
{
    for (auto &t : Thumbs)
        t->Selected = t.get() == thumb;
}

int GThumbView::OnNotify(GView *ctrl, int flags)
{
    (void)flags;
    // A repaint is enough, since OnPaint reads the bar's position itself.
    if (ctrl && ctrl->GetId() == IDC_THUMB_SCROLL)
        Invalidate(nullptr, false);
    return 0;
}

bool GThumbView::Pour(GComplexRegion &free)
{
    return PourLargest(free);
}

void GThumbView::OnPaint(GSurface *surface)
{
    if (!surface)
        return;
    const int width = X(), height = Y();
    const GRegion client(0, 0, width - 1, height - 1);
    GScrollBar *bar = GetVScroll();
    const int top = bar ? -bar->Pos() : 0;
    const ThumbGrid grid(width);

    std::unique_lock lock(share_->Lock);
    ForgetCells();
    const std::uint64_t paint = ++paints_;
    const std::size_t count = Thumbs.size();
    // The last row holding a cell; an empty view still has its first row.
    const int lastRow = count ? grid.RowOf(count - 1) : 0;
    // Scrolled by 250 in a view 300 high, top is -250: the first row is 250 / 117 = 2 and the last
    // (299 + 250) / 117 = 4, unless the cells end sooner.
    const int firstShown = std::max(-top / ThumbCellHeight, 0);
    const int lastShown = std::min((height - 1 - top) / ThumbCellHeight, lastRow);
    surface->Colour(ThumbBackgroundColour, 24);
    for (int row = firstShown; row <= lastShown; ++row) {
        const int y = top + row * ThumbCellHeight;
        // Fills only what lies right of the row's cells, which paint themselves: three cells leave
        // column 291 onwards. A skipped or empty row is filled whole.
        surface->Rectangle(grid.CellsIn(row, count) * ThumbCellWidth, y, width, y + ThumbCellHeight - 1);
    }
    for (std::size_t i = grid.FirstIn(firstShown); i < std::min(grid.FirstIn(lastShown + 1), count); ++i) {
        const GRegion cell = grid.CellOf(i, top);
        // A cell the user cannot see takes no clicks.
        if (!cell.Overlap(&client))
            continue;
        if (FirstVisible < 0)
            FirstVisible = int(i);
        lastVisible_ = int(i);
        GThumb &thumb = *Thumbs[i];
        thumb.Cell = cell;
        // A cell without a picture has no entry here. For the others this stamp is what protects
        // the strip from KeepBudget until the next paint.
        if (const auto use = stripUse_.find(thumb.Strip); use != stripUse_.end())
            use->second.LastSeen = paint;
        thumb.Paint(surface);
    }
    schedule_.Seen(FirstVisible, lastVisible_, grid.PerRow);
    // MakeWanted locks the same mutex, which is not recursive, so holding it here would deadlock.
    lock.unlock();
    MakeWanted();

    const int bottom = top + (lastRow + 1) * ThumbCellHeight;
    surface->Colour(ThumbBackgroundColour, 24);
    surface->Rectangle(0, bottom, width, height);
    if (count == 0)
        PaintHint(surface);
    if (bar) {
        bar->SetPage(height);
        // Subtracting top takes the scroll position out again: five rows give limits of 0 to 584
        // wherever the view stands.
        bar->SetLimits(0, bottom - 1 - top);
    }
}

// Must run before Thumbs changes order or shrinks, since the range holds indexes from the last
// paint.
void GThumbView::ForgetCells()
{
    for (int i = std::max(FirstVisible, 0); i <= lastVisible_ && std::size_t(i) < Thumbs.size(); ++i)
        Thumbs[std::size_t(i)]->Cell = GRegion();
    FirstVisible = -1;
    lastVisible_ = -1;
}

void GThumbView::PaintHint(GSurface *surface)
{
    GFont *font = GApp::TheApp ? GApp::TheApp->SystemFont() : nullptr;
    if (!font)
        return;
    font->Colour(ZulColour(ThumbHintColour), ThumbBackgroundColour);
    font->Transparent(true);
    font->Text(surface, HintInset, HintInset, "Right click for menu", -1, nullptr, 0);
}

// Searches only the range painted last. After ForgetCells that range is empty and nothing is hit
// until the next paint.
GThumb *GThumbView::HitTest(int x, int y)
{
    for (int i = std::max(FirstVisible, 0); i <= lastVisible_ && std::size_t(i) < Thumbs.size(); ++i) {
        if (Thumbs[std::size_t(i)]->Cell.Overlap(x, y))
            return Thumbs[std::size_t(i)].get();
    }
    return nullptr;
}

void GThumbView::OnMouseClick(GMouse &m)
{
    ThumbClick click = ThumbClick::NONE;
    std::string file, properties;
    bool hit = false;
    {
        std::lock_guard lock(share_->Lock);
        if (GThumb *thumb = HitTest(m.x, m.y)) {
            hit = true;
            click = thumb->OnClick(m);
            file = thumb->File;
            properties = thumb->Properties();
        }
    }
    // The thumbnail's handler is over: what it asked for runs on copies, as the
    // menu may outlive the thumbnail (a folder dropped while it is open).
    if (click == ThumbClick::OPEN)
        ZulExecute(file.c_str(), "", ".");
    else if (click == ThumbClick::MENU)
        RunThumbMenu(m, file, properties);
    else if (!hit && m.Right() && m.Down() && !Loader)
        RunBackgroundMenu(m);
}

bool GThumbView::ScreenPoint(const GMouse &m, int &x, int &y)
{
    QWidget *widget = Handle();
    if (!widget)
        return false;
    const QPoint global = widget->mapToGlobal(QPoint(m.x, m.y));
    x = global.x();
    y = global.y();
    return true;
}

void GThumbView::RunThumbMenu(GMouse &m, const std::string &file, const std::string &properties)
{
    int x = 0, y = 0;
    if (!ScreenPoint(m, x, y))
        return;
    GSubMenu menu("", true);
    menu.AddItem("Open", IDM_THUMB_OPEN, true, -1);
    menu.AddItem("Delete", IDM_THUMB_DELETE, true, -1);
    menu.AddSeparator(-1);
    menu.AddItem("Properties", IDM_THUMB_PROPERTIES, true, -1);
    // Taken before the menu opens, to be compared once it has closed.
    const int generation = share_->Generation.load();
    const int chosen = menu.Float(this, x, y);
    // The view was cleared while the menu was open: its thumbnails are gone.
    if (share_->Generation.load() != generation)
        return;
    // IDM_THUMB_OPEN has the same value as IDM_THUMB_BROWSE, 1000. Each menu's choice must
    // therefore be handled only beside the menu that offered it.
    switch (chosen) {
    case IDM_THUMB_OPEN:
        ZulExecute(file.c_str(), "", ".");
        break;
    case IDM_THUMB_DELETE:
        // Works on every selected thumbnail, not just on file.
        DeleteSelected();
        break;
    case IDM_THUMB_PROPERTIES:
        // Passed as an argument, so that a percent sign in the text is not read as a format.
        ZulMsg(this, "%s", "Image properties", MB_OK, properties.c_str());
        break;
    default:
        break;
    }
}

void GThumbView::RunBackgroundMenu(GMouse &m)
{
    int x = 0, y = 0;
    if (!ScreenPoint(m, x, y))
        return;
    bool any = false;
    {
        std::lock_guard lock(share_->Lock);
        // Read under the lock, which is released before the menu opens so that painting and
        // loading can go on.
        any = !Thumbs.empty();
    }
    GSubMenu menu("", true);
    menu.AddItem("Browse...", IDM_THUMB_BROWSE, true, -1);
    menu.AddItem("Empty", IDM_THUMB_EMPTY, any, -1);
    const int chosen = menu.Float(this, x, y);
    if (chosen == IDM_THUMB_BROWSE) {
        Browse();
    } else if (chosen == IDM_THUMB_EMPTY) {
        Clear();
        Invalidate(nullptr, false);
    }
}

// Starts at the folder chosen last time, if one was stored. Cancelling leaves both the view and
// the stored folder as they were.
void GThumbView::Browse()
{
    GFileSelect select;
    select.Parent(this);
    std::string start;
    if (Settings && Settings->Get(DefDirKey, start))
        select.Name(start.c_str());
    if (!select.OpenFolder())
        return;
    const std::string folder = select.Name();
    if (Settings)
        Settings->Set(DefDirKey, folder);
    OpenFolder(folder.c_str());
}

// Works in three steps: collect the selected paths under the lock, move the files without it, then
// lock again to drop the cells. Thumbs may change in between, so cells are found again by path,
// not by index or pointer.
void GThumbView::DeleteSelected()
{
    std::vector<std::string> selected;
    {
        std::lock_guard lock(share_->Lock);
        for (const auto &thumb : Thumbs) {
            if (thumb->Selected)
                selected.push_back(thumb->File);
        }
    }
    std::set<std::string> moved;
    std::string stayed;
    for (const std::string &path : selected) {
        if (MoveToTrash(path))
            moved.insert(path);
        else
            stayed += "\n" + path;
    }
    {
        std::lock_guard lock(share_->Lock);
        // The cells move up; none takes a click before it is painted again.
        ForgetCells();
        for (auto &thumb : Thumbs) {
            if (!moved.count(thumb->File))
                continue;
            // Otherwise a later DropStrip would call into a freed thumbnail. The picture's columns
            // in the strip are not reused.
            if (const auto use = stripUse_.find(thumb->Strip); use != stripUse_.end())
                std::erase(use->second.Users, thumb.get());
            // A loader thread hands this one back later: it must outlive that.
            if (thumb->State == ThumbState::MAKING) {
                thumb->Removed = true;
                removed_.push_back(std::move(thumb));
            }
        }
        // Cells handed to removed_ have left empty pointers behind, so these are tested before
        // File is read.
        std::erase_if(Thumbs, [&moved](const auto &thumb) { return !thumb || moved.count(thumb->File) > 0; });
    }
    Invalidate(nullptr, false);
    // Files that could not be moved keep their cells and are listed in one message, shown after
    // the lock is released.
    if (!stayed.empty())
        ZulMsg(this, "These files could not be moved to the trash:%s", "Delete", MB_OK, stayed.c_str());
}
