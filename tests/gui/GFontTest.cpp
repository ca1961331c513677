// Fonts: what Text draws matches what the width table measures, in every
// depth, with clipping, tabs, transparency and code pages.
#include <cstring>

#include <gtest/gtest.h>

#include "GuiTestApp.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GFont.h"
#include "zul/gui/GdcCodePage.h"

namespace
{
constexpr COLOUR White = Rgb24(255, 255, 255);
constexpr COLOUR Black = Rgb24(0, 0, 0);
constexpr COLOUR Red = Rgb24(255, 0, 0);

// The font is opaque, black on red, while the tests fill their surfaces with white. Both the
// glyphs and the cell behind them therefore differ from the background. A failed Create is only
// recorded, as ASSERT needs a function that returns void.
GFont MakeFont()
{
    TestApp();
    GFont font;
    EXPECT_TRUE(font.Create("Courier New", 10));
    font.Colour(Black, Red);
    return font;
}

void Fill(GSurface &s, COLOUR c)
{
    s.Colour(c, 24);
    s.Rectangle();
}

// The smallest rectangle holding every pixel that is not the background.
GRegion Ink(GSurface &s, COLOUR background)
{
    // The region starts inside out, so the first inked pixel sets all four sides: a single pixel
    // at (12, 5) gives (12, 5, 12, 5). Without any ink it stays inside out, which callers detect
    // with Valid. Both corners are inclusive.
    GRegion r(s.X(), s.Y(), -1, -1);
    for (int y = 0; y < s.Y(); ++y)
    {
        for (int x = 0; x < s.X(); ++x)
        {
            if (s.Get24(x, y) != background)
            {
                r.x1 = std::min(r.x1, x);
                r.y1 = std::min(r.y1, y);
                r.x2 = std::max(r.x2, x);
                r.y2 = std::max(r.y2, y);
            }
        }
    }
    return r;
}

int CountColour(GSurface &s, COLOUR c)
{
    int n = 0;
    for (int y = 0; y < s.Y(); ++y)
        for (int x = 0; x < s.X(); ++x)
            n += s.Get24(x, y) == c;
    return n;
}
}  // namespace

TEST(GFont, WidthTableMeasuresTexts)
{
    GFont font = MakeFont();
    const float *w = font.GetWidths();
    ASSERT_NE(w, nullptr);
    EXPECT_GT(w['A'], 0);
    // The table holds floats but X gives whole pixels. Letters 8.5 wide would add up to 34 while
    // the right side gives 32, so this also requires the widths to be whole.
    EXPECT_EQ(font.X("AAAA"), 4 * int(w['A']));
    // The second argument limits how much of the text is measured, here to the first letter.
    EXPECT_EQ(font.X("AB", 1), int(w['A']));
    int x = 0, y = 0;
    font.Size(&x, &y, "A");
    EXPECT_EQ(x, int(w['A']));
    EXPECT_GT(y, 0);
    EXPECT_EQ(font.Y(), y);
    // A copy measures alike.
    GFont copy(font);
    EXPECT_EQ(copy.X("Hello, world"), font.X("Hello, world"));
}

TEST(GFont, OpaqueTextFillsExactlyItsMeasuredCell)
{
    GFont font = MakeFont();
    for (int bits : {32, 24, 16})
    {
        GMemDC s(200, 40, bits);
        Fill(s, White);
        font.Text(&s, 10, 5, "Hello");
        GRegion ink = Ink(s, White);
        // The red cell background counts as ink, so the whole cell is found. Text 40 wide and 16
        // high drawn at (10, 5) must cover (10, 5) to (49, 20). At 16 bits white must also read
        // back as exact white, or the entire surface would count as ink.
        EXPECT_EQ(ink, GRegion(10, 5, 10 + font.X("Hello") - 1, 5 + font.Y() - 1)) << bits << " bits";
        EXPECT_GT(CountColour(s, Black), 10) << bits << " bits";
    }
}

TEST(GFont, TransparentTextLeavesTheBackground)
{
    GFont font = MakeFont();
    font.Transparent(true);
    GMemDC s(200, 40, 32);
    Fill(s, White);
    font.Text(&s, 10, 5, "Hello");
    // Red is the font's background colour, so one red pixel would mean that the cell was still
    // filled.
    EXPECT_EQ(CountColour(s, Red), 0);
    GRegion ink = Ink(s, White);
    ASSERT_TRUE(ink.Valid());
    EXPECT_GE(ink.x1, 10);
    EXPECT_LE(ink.x2, 10 + font.X("Hello"));
}

TEST(GFont, ClipRectangleBoundsTheDrawing)
{
    GFont font = MakeFont();
    GMemDC s(200, 40, 32);
    Fill(s, White);
    // The text starts at 10, left of the clip, and runs on past 20. As it is opaque it paints
    // every column, so the ink must begin and end exactly at the inclusive clip edges.
    GRegion clip(12, 0, 20, 39);
    font.Text(&s, 10, 5, "Hello world", -1, &clip);
    GRegion ink = Ink(s, White);
    EXPECT_EQ(ink.x1, 12);
    EXPECT_EQ(ink.x2, 20);
}

TEST(GFont, TabsAdvanceToStopsCountedFromLineX)
{
    GFont font = MakeFont();
    font.TabSize(40);
    font.Transparent(true);
    GMemDC s(200, 40, 32);
    Fill(s, White);
    // From lineX 4, drawn at 10: the next stop is 44.
    font.Text(&s, 10, 5, "\tI", -1, nullptr, 4);
    GRegion ink = Ink(s, White);
    ASSERT_TRUE(ink.Valid());
    // Stops lie at 4 + 40 = 44, 84 and so on. Counting from the drawing position instead would
    // give 50. The upper bound allows for the empty columns at the left of the glyph.
    EXPECT_GE(ink.x1, 44);
    EXPECT_LT(ink.x1, 44 + font.X("I"));
    // A tab at a stop still advances a whole tab.
    EXPECT_EQ(font.X("\t"), 40);
    // Text 32 wide is carried on to the stop at 40, while text exactly 40 wide goes on to 80.
    EXPECT_EQ(font.X("AAAA\t") , font.X("AAAA") < 40 ? 40 : 80);
}

TEST(GFont, CharAtGivesTheNearestBoundary)
{
    GFont font = MakeFont();
    int w = font.X("A");
    // A width above 2 puts w - 1 clearly past the middle of the first letter. With w = 8, position
    // 7 is nearer to 8 than to 0 and gives 1, and position 17 is nearer to 16 than to 24 and gives
    // 2.
    ASSERT_GT(w, 2);
    EXPECT_EQ(font.CharAt(-5, "AAAA"), 0);
    EXPECT_EQ(font.CharAt(0, "AAAA"), 0);
    EXPECT_EQ(font.CharAt(w - 1, "AAAA"), 1);
    EXPECT_EQ(font.CharAt(2 * w + 1, "AAAA"), 2);
    EXPECT_EQ(font.CharAt(1000, "AAAA"), 4);
    EXPECT_EQ(font.CharAt(1000, "AAAA", 2), 2);
}

TEST(GFont, UnderlineDrawsARowOfTheTextColour)
{
    GFont font = MakeFont();
    font.Underline(true);
    // Create is called again after Underline, so the font that draws is one built with the new
    // setting.
    ASSERT_TRUE(font.Create());
    GMemDC s(200, 40, 32);
    Fill(s, White);
    font.Text(&s, 0, 0, "    ");  // spaces draw no glyph, only the line
    int width = font.X("    ");
    bool found = false;
    // The cell is filled with red and spaces have no glyph, so a row that is black over the full
    // width can only be the underline.
    for (int y = 0; y < font.Y() && !found; ++y)
    {
        bool whole = true;
        for (int x = 0; x < width; ++x)
            whole = whole && s.Get24(x, y) == Black;
        found = whole;
    }
    EXPECT_TRUE(found);
}

TEST(GFont, EightBitSurfaceGetsThePaletteColours)
{
    GFont font = MakeFont();
    GMemDC s(100, 30, 8);
    // Three palette entries: 0 is white, 1 black and 2 red. The font's black and red must be
    // turned into the indexes 1 and 2, which the loop below counts.
    const std::uint8_t rgb[] = {255, 255, 255, 0, 0, 0, 255, 0, 0};
    s.Palette(new GdcPalette(3, rgb));
    s.Colour(0, 0);
    s.Rectangle();
    font.Text(&s, 2, 2, "Hi");
    int red = 0, black = 0;
    for (int y = 0; y < s.Y(); ++y)
    {
        for (int x = 0; x < s.X(); ++x)
        {
            red += s.Get(x, y) == 2;
            black += s.Get(x, y) == 1;
        }
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(black, 0);
}

TEST(GFont, CodePageGivesItsCharactersWidths)
{
    GFont font = MakeFont();
    // Kept as a value, because the table is asked for again after the code page has changed.
    float latinA = font.GetWidths()[0xC0];  // À
    font.CodePage(2);                      // windows-1251: 0xC0 is А (U+0410)
    EXPECT_EQ(font.CodePage(), 2);
    EXPECT_GT(font.GetWidths()[0xC0], 0);
    // A fixed-width face gives both letters the width of A.
    EXPECT_EQ(font.GetWidths()[0xC0], latinA);
    GMemDC s(60, 30, 32);
    Fill(s, White);
    font.Transparent(true);
    // The byte 0xC0 cannot occur in valid UTF-8, so it has to be read through the code page.
    font.Text(&s, 0, 0, "\xC0");
    EXPECT_TRUE(Ink(s, White).Valid());
}

TEST(GFont, Utf8TextIsDrawnAsCharacters)
{
    GFont font = MakeFont();
    // Two bytes, one character: narrower than the two bytes read as ISO-8859-1.
    EXPECT_LT(font.X("\xC3\xA9"), 2 * font.X("A"));
    EXPECT_EQ(font.X("\xC3\xA9"), font.X("A"));
}

TEST(GFont, NothingHappensWithoutASurfaceOrText)
{
    GFont font = MakeFont();
    // The calls to Text here have no result to check: the test holds if they return normally.
    font.Text(nullptr, 0, 0, "x");
    GMemDC s(10, 10, 32);
    font.Text(&s, 0, 0, nullptr);
    // A font that was never created has no width table, and measuring with it must give 0.
    GFont unloaded;
    unloaded.Text(&s, 0, 0, "x");
    EXPECT_EQ(unloaded.GetWidths(), nullptr);
    EXPECT_EQ(unloaded.X("x"), 0);
}
