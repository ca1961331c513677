// The grid as the view paints it: cell geometry, scrolling, colours and the
// pixels of a real thumbnail.
#include "thumbs/GThumbView.h"

#include <gtest/gtest.h>

#include "ThumbFiles.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GApp.h"
#include "zul/gui/GFont.h"
#include "zul/gui/GScrollBar.h"
#include "zul/gui/ZulColour.h"

namespace {

class ViewPaint : public ThumbFolder
{
protected:
    void Size(int width, int height) { ASSERT_TRUE(SizeView(view_, surface_, width, height)); }
    // count thumbnails of files that do not exist: cells without pictures.
    void AddThumbs(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto thumb = std::make_unique<GThumb>(&view_, dir_ / ("missing" + std::to_string(i) + ".png"));
            std::lock_guard lock(view_.Share()->Lock);
            view_.Append(std::move(thumb));
        }
    }
    void Paint()
    {
        // A colour the view does not use, so places that OnPaint leaves out show up as neither
        // white nor grey.
        surface_.Colour(0x010203, 24);
        surface_.Rectangle();
        view_.OnPaint(&surface_);
    }
    GRegion CellOf(int index) { return view_.Thumbs[std::size_t(index)]->Cell; }
    std::pair<int, int> Range()
    {
        int min = -1, max = -1;
        view_.GetVScroll()->GetLimits(min, max);
        return {min, max};
    }

    GThumbView view_{nullptr};
    GMemDC surface_;
};

// One thumbnail's place in a view of the given width. Each cell is 97 x 117 pixels, and rangeMax
// is the last pixel row of the whole grid: two rows give 2 x 117 - 1 = 233, and three, counting
// the empty one of a narrow view, give 350.
struct GridCase
{
    int width;
    int count;
    int index;
    GRegion cell;
    int rangeMax;
};

class Grid : public ViewPaint, public testing::WithParamInterface<GridCase>
{
};

TEST_P(Grid, CellsFlowLeftToRightThenDown)
{
    const GridCase c = GetParam();
    Size(c.width, 400);
    AddThumbs(c.count);
    Paint();
    EXPECT_EQ(CellOf(c.index), c.cell);
    EXPECT_EQ(Range(), std::pair(0, c.rangeMax));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Grid,
    testing::Values(
        // 500 pixels hold five cells: 5 x 97 = 485, a sixth would end at 581.
        GridCase{500, 6, 4, GRegion(388, 0, 484, 116), 233}, GridCase{500, 6, 5, GRegion(0, 117, 96, 233), 233},
        // narrower than a cell: an empty first row, then one cell a row
        GridCase{90, 2, 0, GRegion(0, 117, 96, 233), 350}, GridCase{90, 2, 1, GRegion(0, 234, 96, 350), 350},
        GridCase{97, 2, 1, GRegion(0, 117, 96, 233), 233}));

TEST_F(ViewPaint, AnEmptyViewShowsOnlyTheHint)
{
    Size(300, 200);
    Paint();
    // Without thumbnails the range is still one row of cells: 117 - 1 = 116.
    EXPECT_EQ(Range(), std::pair(0, 116));
    GFont *font = GApp::TheApp->SystemFont();
    ASSERT_NE(font, nullptr);
    // The hint starts at (5, 5), and its measured text size bounds the only area where pixels may
    // differ from white.
    const int right = 5 + font->X("Right click for menu"), bottom = 5 + font->Y("Right click for menu");
    int inked = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 300; ++x) {
            if (surface_.Get24(x, y) == 0xFFFFFF)
                continue;
            ASSERT_TRUE(x >= 5 && x < right && y >= 5 && y < bottom) << "stray pixel at " << x << "," << y;
            ++inked;
        }
    }
    // Without this count a view that painted no hint at all would pass.
    EXPECT_GT(inked, 0);
}

TEST_F(ViewPaint, ScrolledOutCellsAreNeitherPaintedNorClickable)
{
    Size(500, 200);
    AddThumbs(20);
    // This paint gives cell 4 a valid region, so the check below shows that the repaint took it
    // away again.
    Paint();
    // Scrolling by 117 hides exactly one row of five cells, so cell 5 moves to the top left
    // corner. Cell 19 is in row 3, at 3 x 117 - 117 = 234, past the height of 200.
    view_.GetVScroll()->Value(117);
    Paint();
    EXPECT_EQ(view_.FirstVisible, 5);
    EXPECT_FALSE(CellOf(4).Valid());
    EXPECT_EQ(CellOf(5), GRegion(0, 0, 96, 116));
    EXPECT_FALSE(CellOf(19).Valid()) << "the fourth row lies below the view";
}

TEST_F(ViewPaint, AThumbnailIsDrawnAtItsCellsCornerOnItsBackground)
{
    ASSERT_TRUE(WriteImage(dir_ / "pics/a.png", 40, 30));
    ASSERT_TRUE(WriteImage(dir_ / "pics/b.png", 30, 40));
    view_.OpenFolder((dir_ / "pics").c_str());
    // The pictures are made by the loader, so painting earlier could find cells without them.
    ASSERT_TRUE(WaitUntil([this] { return view_.Loader == nullptr; }));
    Size(500, 300);
    Paint();
    // a.png: 96 x 72, scaled by 2.4.
    EXPECT_EQ(surface_.Get24(0, 0), PatternAt(0, 0));
    // The last pixel of the picture: 95 / 2.4 = 39.6 and 71 / 2.4 = 29.6, so source pixel (39,
    // 29).
    EXPECT_EQ(surface_.Get24(95, 71), PatternAt(39, 29));
    // The picture covers columns 0 to 95 of a 97 pixel wide cell, so column 96 shows the
    // background.
    EXPECT_EQ(surface_.Get24(96, 10), 0xFFFFFFu) << "the cell's last column";
    EXPECT_EQ(surface_.Get24(50, 80), 0xFFFFFFu) << "below the picture";
    // b.png: 72 x 96 in the second cell.
    EXPECT_EQ(surface_.Get24(97, 0), PatternAt(0, 0));
    EXPECT_EQ(surface_.Get24(97 + 71, 95), PatternAt(29, 39));
    EXPECT_EQ(surface_.Get24(97 + 80, 50), 0xFFFFFFu) << "beside the picture";
    EXPECT_EQ(surface_.Get24(400, 50), 0xFFFFFFu) << "the rest of the row";
    EXPECT_EQ(surface_.Get24(50, 200), 0xFFFFFFu) << "below the rows";

    {
        // Selected is set directly instead of by a click; the lock is released before Paint.
        std::lock_guard lock(view_.Share()->Lock);
        view_.Thumbs[1]->Selected = true;
    }
    Paint();
    EXPECT_EQ(surface_.Get24(97 + 80, 50), 0xC0C0C0u);
    // Row 110 lies below the 96 rows a picture can take but inside the cell, which ends at 116.
    EXPECT_EQ(surface_.Get24(97 + 90, 110), 0xC0C0C0u) << "the name row";
    EXPECT_EQ(surface_.Get24(50, 80), 0xFFFFFFu) << "the other cell stays white";
    // Selection changes only the background; the picture keeps its own colours.
    EXPECT_EQ(surface_.Get24(97 + 71, 95), PatternAt(29, 39));
}

}  // namespace
