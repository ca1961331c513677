// A folder larger than the memory budget: the pictures follow the view, the
// strips stay within the budget, and dropped pictures come back when seen.
#include "thumbs/GThumbView.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "ThumbFiles.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GScrollBar.h"

namespace {

// Drives a view whose picture memory is smaller than its folder needs. PaintAndWait lets a paint
// ask for pictures and waits until no loader is left; CountMade and PixelOf then look at the cells
// under the lock shared with the loader. The test scrolls to the end and back, checking the
// strips' bytes against the budget on the way.
class Budget : public ThumbFolder
{
protected:
    // Paints, then waits for the pictures the paint asked for.
    void PaintAndWait()
    {
        view_.OnPaint(&surface_);
        ASSERT_TRUE(WaitUntil([this] { return view_.Loader == nullptr; }));
    }
    // Both ends count: CountMade(0, 14) covers the 15 cells of the first screen.
    int CountMade(int from, int to)
    {
        std::lock_guard lock(view_.Share()->Lock);
        int made = 0;
        for (int i = from; i <= to; ++i)
            made += view_.Thumbs[std::size_t(i)]->State == ThumbState::MADE;
        return made;
    }
    COLOUR PixelOf(int index)
    {
        std::lock_guard lock(view_.Share()->Lock);
        const GThumb &thumb = *view_.Thumbs[std::size_t(index)];
        return thumb.Strip ? thumb.Strip->Get24(thumb.Source.x1 + 50, thumb.Source.y1 + 20) : 0xFFFFFFFF;
    }

    GThumbView view_{nullptr};
    GMemDC surface_;
};

TEST_F(Budget, PicturesFollowTheViewWithinTheBudgetAndComeBackWhenSeenAgain)
{
    constexpr int Count = 300;  // ten strips of thirty
    for (int i = 0; i < Count; ++i) {
        // Three digits with leading zeros make name order number order, so cell i shows file i.
        char name[32];
        std::snprintf(name, sizeof name, "pics/%03d.png", i);
        ASSERT_TRUE(WriteImage(dir_ / name, 20 + i % 5, 10));
    }
    view_.CacheRoot.clear();  // every picture is decoded
    // Three strips at four bytes a pixel hold 90 of the 300 pictures, six screens of 15.
    view_.MemoryBudget = 3 * std::int64_t(ThumbStripWidth) * ThumbSize * 4;
    ASSERT_TRUE(SizeView(view_, surface_, 5 * ThumbCellWidth, 3 * ThumbCellHeight));
    view_.OpenFolder((dir_ / "pics").c_str());
    ASSERT_TRUE(WaitUntil([this] { return view_.Loader == nullptr; }));
    ASSERT_EQ(view_.Thumbs.size(), std::size_t(Count)) << "every cell at once";
    PaintAndWait();
    EXPECT_EQ(CountMade(0, 14), 15);
    EXPECT_EQ(CountMade(200, Count - 1), 0) << "far below the view and beyond the budget";
    EXPECT_LE(view_.StripBytes(), view_.MemoryBudget);
    const COLOUR top = PixelOf(0);

    GScrollBar *bar = view_.GetVScroll();
    int low = 0, high = 0;
    bar->GetLimits(low, high);
    // One screen of three rows a step, so that every row is painted once on the way down.
    for (int at = 0; at <= high; at += 3 * ThumbCellHeight) {
        bar->Value(at);
        PaintAndWait();
        PaintAndWait();
        EXPECT_LE(view_.StripBytes(), view_.MemoryBudget) << "at " << at;
    }
    // The loop's last step can fall short of high, which need not be a multiple of three rows.
    bar->Value(high);
    PaintAndWait();
    EXPECT_EQ(CountMade(Count - 10, Count - 1), 10);
    EXPECT_EQ(CountMade(0, 14), 0) << "the strips seen longest ago were dropped";

    bar->Value(0);
    PaintAndWait();
    EXPECT_EQ(CountMade(0, 14), 15);
    EXPECT_EQ(PixelOf(0), top) << "made again, the same picture";
}

}  // namespace
