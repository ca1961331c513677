// Painting, read back from the surface the view paints on.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QWidget>

#include "TextViewTestApp.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GFont.h"
#include "zul/gui/GScrollBar.h"
#include "zul/gui/ZulColour.h"

namespace
{
// Paints a text view into an off-screen surface and judges the result by its pixels. Most tests
// set text, selection or caret directly, call Paint, turn byte ranges into pixel rectangles with
// Band and count exact colours with Count. The counts are telling because the test palette gives
// each role its own colour. Focus changes what is painted, so a test that needs it calls GiveFocus
// before Paint; without that call the view has not been shown.
COLOUR FromRgb(unsigned rgb)
{
    return Rgb24(int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb & 0xFF));
}

const COLOUR Base = FromRgb(TestBase);
const COLOUR Text = FromRgb(TestText);
const COLOUR Highlight = FromRgb(TestHighlight);
const COLOUR Blue = Rgb24(0, 0, 255);

class PaintTest : public ::testing::Test
{
protected:
    // Qt needs its application object before any widget exists, and the fixture's view is built
    // after this has run.
    static void SetUpTestSuite() { TextViewApp(); }

    // Calls OnPaint directly, without waiting for a paint event. The surface has the view's size,
    // so view coordinates index it unchanged.
    std::unique_ptr<GMemDC> Paint()
    {
        auto dc = std::make_unique<GMemDC>(view.X(), view.Y(), 32);
        view.OnPaint(dc.get());
        return dc;
    }

    // The first row's band from byte column `from` to `to` of row `row`.
    GRegion Band(int row, int from, int to)
    {
        const GTextLine &line = view.GetRows()[std::size_t(row)];
        // The text pointer below points into this string, which must therefore live until both
        // measurements are done.
        const std::string all = view.Name();
        const char *text = all.c_str() + line.RowStart;
        int x1 = view.GetLeftMargin() + view.MeasureRun(view.GetFont(), text, from, 0);
        // Regions include their right edge, so the band ends one pixel before byte `to` begins.
        int x2 = view.GetLeftMargin() + view.MeasureRun(view.GetFont(), text, to, 0) - 1;
        // RowRect counts from the top of the whole text; subtracting TopRowY gives the place on
        // the surface. With TopRowY at 10 rows, row 10 lands at y 0.
        int y1 = line.RowRect.y1 - view.TopRowY;
        return GRegion(x1, y1, x2, y1 + view.GetRowHeight() - 1);
    }

    static int Count(const GSurface &s, const GRegion &r, COLOUR c)
    {
        int n = 0;
        // Both edges are included; a region whose right edge lies left of x1 counts 0.
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x)
                n += s.Get24(x, y) == c;
        return n;
    }

    // The window is shown and activated before focus is asked for, with events pumped after each
    // stage. The result tells whether focus really arrived, so callers must assert it.
    bool GiveFocus()
    {
        QWidget *w = view.Handle();
        w->show();
        w->activateWindow();
        PumpEvents(50);
        view.Focus(true);
        PumpEvents(50);
        return view.Focus();
    }

    TestTextView view{300, 120};
};

TEST_F(PaintTest, SelectedTextInSelectionColours)
{
    ASSERT_TRUE(view.Name("hello world"));
    ASSERT_TRUE(GiveFocus());
    view.SelFrom = 0;
    view.SelTo = 5;
    view.CaretPos = 11;  // the caret bar, in the text colour, stays out of the bands
    auto dc = Paint();
    GRegion selected = Band(0, 0, 5), plain = Band(0, 6, 11);
    // Glyphs cover part of the band, so only more than half of it is required to be background.
    EXPECT_GT(Count(*dc, selected, Highlight), selected.X() * selected.Y() / 2);
    EXPECT_EQ(Count(*dc, selected, Text), 0);
    EXPECT_GT(Count(*dc, selected, FromRgb(TestHighlightedText)), 0);
    EXPECT_GT(Count(*dc, plain, Text), 0);
    EXPECT_EQ(Count(*dc, plain, Highlight), 0);
}

TEST_F(PaintTest, UnfocusedSelectionIsTheAverageColour)
{
    ASSERT_TRUE(view.Name("hello world"));
    ASSERT_FALSE(view.Focus());
    // The selection runs backwards, from 5 to 0, and must paint the same bytes as 0 to 5.
    view.SelFrom = 5;
    view.SelTo = 0;
    auto dc = Paint();
    GRegion selected = Band(0, 0, 5);
    // Halfway between Base FFFFFF and Highlight 008000, rounded down per channel: FF and 00 give
    // 7F, FF and 80 give BF.
    COLOUR average = Rgb24(0x7F, 0xBF, 0x7F);
    EXPECT_GT(Count(*dc, selected, average), selected.X() * selected.Y() / 2);
    EXPECT_EQ(Count(*dc, selected, Highlight), 0);
}

TEST_F(PaintTest, SelectedNewlineShowsABlock)
{
    ASSERT_TRUE(view.Name("ab\ncd"));
    // Bytes 1 to 3 are selected: "b", the newline and "c", but not "d".
    view.SelFrom = 1;
    view.SelTo = 4;
    auto dc = Paint();
    COLOUR selBack = Rgb24(0x7F, 0xBF, 0x7F);
    int x2 = view.GetRows()[0].RowRect.x2;
    int h = view.GetRowHeight();
    // x2 is the first column after "ab", and x2 to x2 + 6 inclusive makes a block 7 pixels wide.
    EXPECT_EQ(Count(*dc, GRegion(x2, 0, x2 + 6, h - 1), selBack), 7 * h);
    EXPECT_EQ(Count(*dc, GRegion(x2 + 7, 0, view.X() - 1, h - 1), Base), (view.X() - x2 - 7) * h);
    // Row 1 ends outside the selection: no block after "cd".
    int x2b = view.GetRows()[1].RowRect.x2;
    EXPECT_EQ(Count(*dc, GRegion(x2b, h, view.X() - 1, 2 * h - 1), Base), (view.X() - x2b) * h);
    EXPECT_GT(Count(*dc, Band(1, 0, 1), selBack), 0);
    EXPECT_EQ(Count(*dc, Band(1, 1, 2), selBack), 0);
}

TEST_F(PaintTest, CaretOnlyWhenFocused)
{
    ASSERT_TRUE(view.Name("ab"));
    view.CaretPos = 1;
    int cx = view.GetLeftMargin() + view.MeasureRun(view.GetFont(), "a", 1, 0);
    GRegion bar(cx, 0, cx + 1, view.GetRowHeight() - 1);
    auto unfocused = Paint();
    // Not zero, because "b" starts at the same column and may itself put text-coloured pixels in
    // the bar.
    EXPECT_LT(Count(*unfocused, bar, Text), 2 * view.GetRowHeight());
    ASSERT_TRUE(GiveFocus());
    auto focused = Paint();
    EXPECT_EQ(Count(*focused, bar, Text), 2 * view.GetRowHeight());
}

TEST_F(PaintTest, LinksInTheLinkColour)
{
    ASSERT_TRUE(view.Name("see http://x.org now"));
    auto dc = Paint();
    // The link's 12 bytes start at 4, after "see ", and end before 16.
    EXPECT_GT(Count(*dc, Band(0, 4, 16), Blue), 0);
    EXPECT_EQ(Count(*dc, Band(0, 0, 4), Blue), 0);
    EXPECT_EQ(Count(*dc, Band(0, 16, 20), Blue), 0);
    EXPECT_GT(Count(*dc, Band(0, 16, 20), Text), 0);
}

TEST_F(PaintTest, ScrolledToRowCountShowsOnlyBackground)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(view.Name(text.c_str()));
    ASSERT_NE(view.GetVScroll(), nullptr);
    // A huge step is clamped to the row count, one past the last row's index, so no row is left in
    // view.
    view.OnMouseWheel(1e6);
    EXPECT_EQ(view.ScrollPos(), view.GetRowCount());
    auto dc = Paint();
    EXPECT_EQ(Count(*dc, GRegion(0, 0, dc->X() - 1, dc->Y() - 1), Base), dc->X() * dc->Y());
}

TEST_F(PaintTest, SelectionAroundTheVisibleRowsPaintsAllSelected)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "line " + std::to_string(i) + "\n";
    ASSERT_TRUE(view.Name(text.c_str()));
    view.OnMouseWheel(10);
    ASSERT_EQ(view.ScrollPos(), 10);
    COLOUR selBack = Rgb24(0x7F, 0xBF, 0x7F);
    // Both selection ends lie outside the visible rows, and each direction is tried.
    for (auto [from, to] : {std::pair(view.GetLength(), 3), std::pair(3, view.GetLength())})
    {
        view.SelFrom = from;
        view.SelTo = to;
        auto dc = Paint();
        EXPECT_EQ(view.TopRowY, 10 * view.GetRowHeight());
        GRegion all(0, 0, dc->X() - 1, dc->Y() - 1);
        EXPECT_EQ(Count(*dc, all, Text), 0);
        EXPECT_GT(Count(*dc, Band(0 + 10, 0, 6), selBack), 0);
    }
}

TEST_F(PaintTest, CodePageShowsItsCharacters)
{
    // 0xC0 is CYRILLIC CAPITAL A in windows-1251 (code page 2), and so is
    // 0xE1 in KOI8-R (code page 11); without a code page 0xC0 is A grave.
    auto rowPixels = [this](const char *text, int codePage) {
        view.SetCodePage(codePage);
        // A lambda returning a string cannot use ASSERT_TRUE, which returns without a value.
        EXPECT_TRUE(view.Name(text));
        auto dc = Paint();
        std::string pixels;
        for (int y = 0; y < view.GetRowHeight(); ++y)
            for (int x = 0; x < 40; ++x)
                pixels += std::to_string(dc->Get24(x, y)) + ",";
        return pixels;
    };
    std::string cyrillic1251 = rowPixels("\xC0", 2);
    std::string cyrillicKoi8 = rowPixels("\xE1", 11);
    std::string latin = rowPixels("\xC0", 0);
    EXPECT_EQ(cyrillic1251, cyrillicKoi8);
    EXPECT_NE(cyrillic1251, latin);
}
}  // namespace
