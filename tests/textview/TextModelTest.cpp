// The text buffer, its editing primitives, rows, scrolling and notifications.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <tuple>
#include <string>
#include <vector>

#include <QWidget>

#include "TextViewTestApp.h"
#include "WrapInvariants.h"
#include "textview/GUrl.h"
#include "textview/TextWrap.h"
#include "zul/gui/GFont.h"
#include "zul/gui/GScrollBar.h"

namespace
{
// Drives the view's text buffer and checks the text, rows, links, scroll position and notification
// codes that follow. SetUp attaches a recorder, whose Codes grow until a test clears them. Rows
// are judged in two ways: Check tests them against general wrapping rules, and Expected wraps the
// whole text afresh for an exact comparison. Both take their widths from the view's own font. The
// random edit test leans on the second way to show that partial updates equal a full rebuild.
class TextModelTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { TextViewApp(); }

    void SetUp() override { view.SetNotify(&recorder); }

    std::array<int, 256> WholeWidths()
    {
        std::array<int, 256> w;
        const float *widths = view.GetFont()->GetWidths();
        // The fraction is cut off for each byte before any adding, so expected positions are sums
        // of whole pixels.
        for (int b = 0; b < 256; ++b)
            w[std::size_t(b)] = int(widths[b]);
        return w;
    }

    // The rows keep the rules, measured with the view's own font.
    std::string Check()
    {
        // WrapFont is given only a pointer to these widths, so the array must outlive the check.
        std::array<int, 256> w = WholeWidths();
        WrapFont font{w.data(), view.GetFont()->TabSize(), view.GetLeftMargin(), view.GetRowHeight()};
        return CheckWrapInvariants(view.Name(), view.GetRows(), font);
    }

    // The rows a wrap at the view's present client width gives.
    std::vector<GTextLine> Expected()
    {
        std::array<int, 256> w = WholeWidths();
        TextWrapMetrics m;
        m.widths = w.data();
        m.tabSize = view.GetFont()->TabSize();
        // The client width is read at call time, so call this after the edit or resize under test,
        // not before.
        m.available = view.GetClient().X() - view.GetLeftMargin();
        m.leftMargin = view.GetLeftMargin();
        m.rowHeight = view.GetRowHeight();
        std::vector<GTextLine> rows;
        WrapTextRows(view.Name().c_str(), view.GetLength(), m, rows);
        return rows;
    }

    // Keeps only start and length, so that rows can be compared with a short literal list and
    // without their rectangles.
    static std::vector<std::pair<int, int>> SpansOf(const std::vector<GTextLine> &rows)
    {
        std::vector<std::pair<int, int>> spans;
        for (const GTextLine &row : rows)
            spans.emplace_back(row.RowStart, row.RowLen);
        return spans;
    }

    // Declared before the view, and so destroyed after it: the view is handed a pointer to this
    // recorder.
    NotifyRecorder recorder;
    TestTextView view;
};

using Spans = std::vector<std::pair<int, int>>;

TEST_F(TextModelTest, StartsEmptyWithOneRowAndTheFonts)
{
    EXPECT_EQ(view.Name(), "");
    EXPECT_EQ(view.GetId(), 102);
    EXPECT_EQ(view.GetRowCount(), 1);
    EXPECT_EQ(Check(), "");
    ASSERT_NE(view.GetFont(), nullptr);
    ASSERT_NE(view.GetLinkFont(), nullptr);
    EXPECT_TRUE(view.GetLinkFont()->Underline());
    EXPECT_EQ(view.GetLinkFont()->Fore(), 0xFF0000u);
    EXPECT_EQ(view.GetRowHeight(), view.GetFont()->Y("A"));
    // A tab stop is as wide as four capital A's.
    EXPECT_EQ(view.GetFont()->TabSize(), view.GetFont()->X("AAAA"));
}

TEST_F(TextModelTest, NameDropsCarriageReturns)
{
    ASSERT_TRUE(view.Name("a\r\nb\r\n"));
    EXPECT_EQ(view.Name(), "a\nb\n");
    EXPECT_EQ(view.GetLength(), 4);
    // The newline at the end opens a last, empty row at 4, the text's length.
    EXPECT_EQ(SpansOf(view.GetRows()), (Spans{{0, 1}, {2, 1}, {4, 0}}));
    EXPECT_EQ(Check(), "");
    // Setting the whole text sends no notification, unlike the editing calls.
    EXPECT_TRUE(recorder.Codes.empty());
}

TEST_F(TextModelTest, EmptyAndNullTexts)
{
    ASSERT_TRUE(view.Name("kept"));
    // Null is refused and leaves the old text in place, whereas an empty string is a valid text
    // with one empty row.
    EXPECT_FALSE(view.Name(nullptr));
    EXPECT_EQ(view.Name(), "kept");
    // The view's own text may be set again although its buffer is replaced.
    ASSERT_TRUE(view.Name("a\r\nb"));
    ASSERT_TRUE(view.Name(view.Name().c_str()));
    EXPECT_EQ(view.Name(), "a\nb");
    ASSERT_TRUE(view.Name(""));
    EXPECT_EQ(view.GetLength(), 0);
    EXPECT_EQ(SpansOf(view.GetRows()), (Spans{{0, 0}}));
}

TEST_F(TextModelTest, TwoWordsInANarrowView)
{
    int word = view.MeasureRun(view.GetFont(), "abcd", 4, 0);
    // The right edge is inclusive, so the view is one pixel wider than the margin plus "abcd":
    // enough for one word, not for both.
    view.SetPos(GRegion(0, 0, view.GetLeftMargin() + word, 99));
    ASSERT_TRUE(view.Name("abcd efgh"));
    // The blank at 4 is where the row breaks and belongs to neither span, yet RowAt(4) still gives
    // row 0.
    EXPECT_EQ(SpansOf(view.GetRows()), (Spans{{0, 4}, {5, 4}}));
    int index = -1;
    ASSERT_NE(view.RowAt(4, &index), nullptr);
    EXPECT_EQ(index, 0);
    ASSERT_NE(view.RowAt(5, &index), nullptr);
    EXPECT_EQ(index, 1);
    // 9 is the text's length, a valid position after the last byte; 10 and -1 are outside and give
    // null.
    EXPECT_NE(view.RowAt(9), nullptr);
    EXPECT_EQ(view.RowAt(10), nullptr);
    EXPECT_EQ(view.RowAt(-1), nullptr);
    EXPECT_EQ(Check(), "");
}

TEST_F(TextModelTest, RowsFollowTheWidthAndKeepTheRules)
{
    std::string text;
    // Mixes numbers of varying length, single and double tabs, runs of blanks and hard newlines,
    // so that breaks fall on different separators.
    for (int i = 0; i < 30; ++i)
        text += "word\t" + std::to_string(i * 7919) + (i % 3 ? "  and more words " : "\n") + (i % 5 ? "" : "\t\t");
    ASSERT_TRUE(view.Name(text.c_str()));
    view.Handle()->show();
    for (int width : {40, 90, 150, 400, 2000})
    {
        SCOPED_TRACE(width);
        view.SetPos(GRegion(0, 0, width - 1, 99));
        PumpEvents(20);  // the resize reaches OnPosChange
        EXPECT_EQ(Check(), "");
        EXPECT_EQ(SpansOf(view.GetRows()), SpansOf(Expected()));
    }
}

TEST_F(TextModelTest, InsertGrowsInStepsOf64)
{
    struct Step
    {
        int pos;
        std::string data;
        int capacity;
    };
    ASSERT_TRUE(view.Name(""));
    EXPECT_EQ(view.Capacity, 1);
    std::string expected;
    // The new capacity is the first multiple of 64 strictly above length plus terminator. 62 bytes
    // need 63 and get 64; 63 bytes need exactly 64 and already get 128; 127 bytes need 128 and get
    // 192. Position 99 lies past the end and appends.
    for (const Step &s : {Step{0, std::string(62, 'x'), 64}, Step{99, "y", 128}, Step{0, "z", 128},
                          Step{10, std::string(63, 'w'), 192}})
    {
        ASSERT_TRUE(view.InsertAt(s.pos, s.data.c_str(), int(s.data.size())));
        expected.insert(std::min<std::size_t>(std::size_t(s.pos), expected.size()), s.data);
        EXPECT_EQ(view.Name(), expected);
        EXPECT_EQ(view.Capacity, s.capacity);
    }
    // A long text set whole holds exactly its bytes; the next insert shrinks it.
    ASSERT_TRUE(view.Name(std::string(300, 'a').c_str()));
    EXPECT_EQ(view.Capacity, 301);
    ASSERT_TRUE(view.InsertAt(0, "b", 1));
    EXPECT_EQ(view.Capacity, 320);
    // Four inserts in the loop and one after it; the two Name calls add nothing.
    EXPECT_EQ(recorder.Codes, (std::vector<int>(5, NOTIFY_TEXT_CHANGED)));
}

TEST_F(TextModelTest, InsertRejectsBadArgumentsWithoutEffects)
{
    ASSERT_TRUE(view.Name("abc"));
    EXPECT_FALSE(view.InsertAt(1, nullptr, 3));
    EXPECT_FALSE(view.InsertAt(1, "x", -1));
    EXPECT_EQ(view.Name(), "abc");
    // Three bytes and the terminator: a refused insert must not reallocate either.
    EXPECT_EQ(view.Capacity, 4);
    EXPECT_TRUE(recorder.Codes.empty());
    // A part of the text itself may be inserted although the buffer moves.
    ASSERT_TRUE(view.InsertAt(3, view.Name().c_str(), 3));
    EXPECT_EQ(view.Name(), "abcabc");
    // A negative position counts as 0.
    ASSERT_TRUE(view.InsertAt(-4, "<", 1));
    EXPECT_EQ(view.Name(), "<abcabc");
}

TEST_F(TextModelTest, DeleteAtClampsItsRange)
{
    struct Case
    {
        int pos, len;
        bool done;
        const char *after;
    };
    // Position 6 is the end, so nothing is deleted there. A negative start moves to 0 without
    // shortening the length: -5 with length 2 still removes "ab". A length past the end is cut,
    // and zero or negative lengths do nothing.
    for (const Case &c : {Case{6, 1, false, "abcdef"}, Case{-5, 2, true, "cdef"}, Case{4, 10, true, "abcd"},
                          Case{2, 0, false, "abcdef"}, Case{0, -1, false, "abcdef"}, Case{2, 2, true, "abef"}})
    {
        SCOPED_TRACE(std::to_string(c.pos) + "," + std::to_string(c.len));
        ASSERT_TRUE(view.Name("abcdef"));
        recorder.Codes.clear();
        EXPECT_EQ(view.DeleteAt(c.pos, c.len), c.done);
        EXPECT_EQ(view.Name(), c.after);
        EXPECT_EQ(view.GetLength(), int(std::string(c.after).size()));
        // Deleting never shrinks the buffer: it stays at six bytes and the terminator.
        EXPECT_EQ(view.Capacity, 7);
        EXPECT_EQ(recorder.Codes, c.done ? std::vector<int>{NOTIFY_TEXT_CHANGED} : std::vector<int>{});
        EXPECT_EQ(Check(), "");
    }
}

TEST_F(TextModelTest, ReplaceAtIsOneChange)
{
    struct Case
    {
        int pos, len;
        const char *data;
        const char *after;
        int capacity;  // grown only when the new text needs it
    };
    // "abcdef" starts with capacity 7. "abXYZef" needs 8 and so grows to 64, while "abXef" fits
    // and keeps 7. Length 0 is a plain insert and empty data a plain delete.
    for (const Case &c : {Case{2, 2, "XYZ", "abXYZef", 64}, Case{2, 2, "X", "abXef", 7},
                          Case{-3, 1, "<", "<bcdef", 7}, Case{4, 10, "!", "abcd!", 7},
                          Case{6, 0, "gh", "abcdefgh", 64}, Case{1, 4, "", "af", 7}})
    {
        SCOPED_TRACE(std::to_string(c.pos) + "," + std::to_string(c.len) + " " + c.data);
        ASSERT_TRUE(view.Name("abcdef"));
        recorder.Codes.clear();
        EXPECT_TRUE(view.ReplaceAt(c.pos, c.len, c.data, int(std::strlen(c.data))));
        EXPECT_EQ(view.Name(), c.after);
        EXPECT_EQ(view.Capacity, c.capacity);
        // One code per replacement, not one for the removal and another for the insertion.
        EXPECT_EQ(recorder.Codes, std::vector<int>{NOTIFY_TEXT_CHANGED});
        EXPECT_EQ(Check(), "");
    }
    ASSERT_TRUE(view.Name("abcdef"));
    recorder.Codes.clear();
    EXPECT_FALSE(view.ReplaceAt(0, 1, nullptr, 1));
    EXPECT_FALSE(view.ReplaceAt(0, 1, "x", -1));
    EXPECT_EQ(view.Name(), "abcdef");
    EXPECT_TRUE(recorder.Codes.empty());
}

// The link runs as start, length and kind.
std::vector<std::tuple<int, int, bool>> LinksOf(const TestTextView &view)
{
    std::vector<std::tuple<int, int, bool>> links;
    for (const auto &run : view.StyleRuns)
    {
        auto *url = dynamic_cast<const GUrl *>(run.get());
        // A run that is no GUrl is listed too, with the last field false.
        links.emplace_back(run->RunStart, run->RunLen, url && url->IsEmail);
    }
    return links;
}

// Edits re-wrap only the rows and rescan only the links round the change;
// both must be exactly what a wrap and a scan of the whole text give.
TEST_F(TextModelTest, EditsGiveTheRowsAndLinksOfTheWholeText)
{
    // Includes pieces of links, such as "h", "ttp:/", "@" and ".", so that edits can join, split
    // or break links.
    const char *pieces[] = {"word ", "a ", "longerword ", "\n", "\t", " ", "x", "averyveryverylongwordthatfillsarow ",
                            "\n\n", "  ", "http://a.b/c?d=e", "joe@example.org", "@", ".", "h", "ttp:/", "mail:x@y.z,"};
    // The fixed seed repeats the same edits on each run, so a reported step number can be
    // reproduced.
    std::mt19937 random(16);
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += pieces[random() % std::size(pieces)];
    ASSERT_TRUE(view.Name(text.c_str()));
    for (int step = 0; step < 600; ++step)
    {
        const int length = view.GetLength();
        // length + 1 lets the position fall on the very end of the text.
        const int pos = int(random() % std::uint32_t(length + 1));
        const char *piece = pieces[random() % std::size(pieces)];
        switch (random() % 3)
        {
        case 0: ASSERT_TRUE(view.InsertAt(pos, piece, int(std::strlen(piece)))); break;
        // Not asserted: at the end of the text there is nothing to delete and the call returns
        // false.
        case 1: view.DeleteAt(pos, int(random() % 12) + 1); break;
        default: ASSERT_TRUE(view.ReplaceAt(pos, int(random() % 12), piece, int(std::strlen(piece)))); break;
        }
        const std::vector<GTextLine> expected = Expected();
        const std::vector<GTextLine> &rows = view.GetRows();
        ASSERT_EQ(SpansOf(rows), SpansOf(expected)) << "step " << step;
        // The spans matched above, so both lists have the same size. The rectangles show that rows
        // below the edit were moved as well.
        for (std::size_t k = 0; k < rows.size(); ++k)
            ASSERT_TRUE(rows[k].RowRect == expected[k].RowRect) << "step " << step << " row " << k;
        ASSERT_EQ(view.GetRowCount(), int(rows.size()));
        // A fresh view has no earlier runs, so its links come from the full text alone.
        TestTextView whole;
        ASSERT_TRUE(whole.Name(view.Name().c_str()));
        ASSERT_EQ(LinksOf(view), LinksOf(whole)) << "step " << step;
    }
    EXPECT_EQ(Check(), "");
}

TEST_F(TextModelTest, EditsRescanLinks)
{
    // Without a dot after the @ there is no link. Adding ".org" at 20 makes one from 9 to 24,
    // which is 15 bytes; deleting the dot removes it again.
    ASSERT_TRUE(view.Name("mail me: joe@example"));
    EXPECT_EQ(view.RunCount(), 0u);
    ASSERT_TRUE(view.InsertAt(view.GetLength(), ".org", 4));
    ASSERT_EQ(view.RunCount(), 1u);
    EXPECT_EQ(view.RunAt(9)->RunLen, 15);
    ASSERT_TRUE(view.DeleteAt(20, 1));  // the dot
    EXPECT_EQ(view.RunCount(), 0u);
}

TEST_F(TextModelTest, CodePageChangeNotifiesAndReachesTheFonts)
{
    view.SetCodePage(2);
    EXPECT_EQ(recorder.Codes, std::vector<int>{NOTIFY_CODEPAGE_CHANGED});
    EXPECT_EQ(view.GetCodePage(), 2);
    EXPECT_EQ(view.GetFont()->GdcFont::CodePage(), 2);
    EXPECT_EQ(view.GetLinkFont()->GdcFont::CodePage(), 2);
    const char bytes[] = "\xC0\xE1";
    // Comparing char pointers compares addresses: the very buffer passed in must come back.
    EXPECT_EQ(view.MapForDisplay(bytes, 2), bytes);
    EXPECT_EQ(view.MapForDisplay(nullptr, 2), nullptr);
    // A new font keeps the chosen code page.
    GFont other("Courier New", 12);
    ASSERT_TRUE(other.Create());
    view.SetFont(&other);
    EXPECT_EQ(view.GetFont()->GdcFont::CodePage(), 2);
    EXPECT_EQ(view.GetFont()->PointSize(), 12);
    EXPECT_EQ(view.GetRowHeight(), other.Y("A"));
}

TEST_F(TextModelTest, ScrollBarAppearsWithItsIdAndTheWheelStopsAtRowCount)
{
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "row " + std::to_string(i) + " with some words to wrap in a narrow view\n";
    ASSERT_TRUE(view.Name(text.c_str()));
    GScrollBar *bar = view.GetVScroll();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetId(), TEXTVIEW_SCROLL_ID);
    EXPECT_EQ(view.GetHScroll(), nullptr);
    // The rows were made for the width the bar leaves.
    EXPECT_EQ(SpansOf(view.GetRows()), SpansOf(Expected()));
    int low = -1, high = -1;
    bar->GetLimits(low, high);
    EXPECT_EQ(low, 0);
    // The upper limit is the row count, not the last row's index, so the text can be scrolled
    // wholly out of view.
    EXPECT_EQ(high, view.GetRowCount());
    EXPECT_EQ(bar->Page(), view.Y() / view.GetRowHeight());

    // A fractional step is cut towards zero: 2.9 moves two rows, and -1.5 below moves one row
    // back, not two.
    view.OnMouseWheel(2.9);
    EXPECT_EQ(view.ScrollPos(), 2);
    view.OnMouseWheel(1e9);
    EXPECT_EQ(view.ScrollPos(), view.GetRowCount());
    view.OnMouseWheel(-1.5);
    EXPECT_EQ(view.ScrollPos(), view.GetRowCount() - 1);
    view.OnMouseWheel(-1e9);
    EXPECT_EQ(view.ScrollPos(), 0);

    // A new text scrolls back to the top and clears the selection.
    view.OnMouseWheel(5);
    view.SelFrom = 1;
    view.SelTo = 3;
    ASSERT_TRUE(view.Name(text.c_str()));
    EXPECT_EQ(view.ScrollPos(), 0);
    EXPECT_EQ(view.SelFrom, -1);
    EXPECT_EQ(view.SelTo, -1);

    // A short text takes the bar away again.
    ASSERT_TRUE(view.Name("short"));
    EXPECT_EQ(view.GetVScroll(), nullptr);
    // With no scroll bar the wheel has nothing to move, and the position stays 0.
    view.OnMouseWheel(3);
    EXPECT_EQ(view.ScrollPos(), 0);
}

TEST_F(TextModelTest, LargeTextIsSetInOnePass)
{
    std::string text;
    text.reserve(4u << 20);
    while (text.size() < (4u << 20))
        text += "Some words, a link http://example.com/x?y=1 and mail@example.org.\r\n";
    ASSERT_TRUE(view.Name(text.c_str()));
    EXPECT_EQ(Check(), "");
    // Each line is 67 bytes with two links, so 4 MiB takes 62602 lines and holds 125204 links.
    EXPECT_GT(view.RunCount(), 100000u);
}
}  // namespace
