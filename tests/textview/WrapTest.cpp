// Division into rows with a width table the test chooses, so that every
// expected row is exact.
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "WrapInvariants.h"
#include "textview/TextWrap.h"

namespace
{
constexpr int Margin = 4;
constexpr int RowHeight = 12;
constexpr int Tab = 40;  // four letters

// Every byte 10 pixels wide, control bytes 0, as a fixed-width font.
std::array<int, 256> TenPixelWidths()
{
    std::array<int, 256> w;
    for (int b = 0; b < 256; ++b)
        w[std::size_t(b)] = b < 0x20 ? 0 : 10;
    return w;
}

const std::array<int, 256> Widths = TenPixelWidths();

std::vector<GTextLine> Wrap(const std::string &text, int available)
{
    TextWrapMetrics m;
    m.widths = Widths.data();
    m.tabSize = Tab;
    m.available = available;
    m.leftMargin = Margin;
    m.rowHeight = RowHeight;
    std::vector<GTextLine> rows;
    EXPECT_TRUE(WrapTextRows(text.c_str(), int(text.size()), m, rows));
    return rows;
}

struct ExpectedRow
{
    int start, length, width;
};

struct WrapCase
{
    const char *name;
    std::string text;
    int available;
    std::vector<ExpectedRow> rows;
};

// Tests are listed by the case's name.
void PrintTo(const WrapCase &c, std::ostream *os)
{
    *os << c.name;
}

class WrapCases : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(WrapCases, RowsAreExactAndKeepTheRules)
{
    const WrapCase &c = GetParam();
    std::vector<GTextLine> rows = Wrap(c.text, c.available);
    EXPECT_EQ(CheckWrapInvariants(c.text, rows, {Widths.data(), Tab, Margin, RowHeight}), "");
    ASSERT_EQ(rows.size(), c.rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k)
    {
        SCOPED_TRACE("row " + std::to_string(k));
        EXPECT_EQ(rows[k].RowStart, c.rows[k].start);
        EXPECT_EQ(rows[k].RowLen, c.rows[k].length);
        EXPECT_EQ(rows[k].RowRect.X() - 1, c.rows[k].width);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WrapCases,
    ::testing::Values(
        WrapCase{"Lines", "a\nb\n", 1000, {{0, 1, 10}, {2, 1, 10}, {4, 0, 0}}},
        WrapCase{"Empty", "", 1000, {{0, 0, 0}}},
        WrapCase{"EndsWithNewline", "ab\n", 1000, {{0, 2, 20}, {3, 0, 0}}},
        // "abcd" and its space reach the width: the space belongs to no row.
        WrapCase{"TwoWordsBreakAtTheSpace", "abcd efgh", 50, {{0, 4, 40}, {5, 4, 40}}},
        // The second word overflows at the end: it is measured again on a new row.
        WrapCase{"TwoWordsBreakBeforeTheWord", "abcd efgh", 60, {{0, 4, 40}, {5, 4, 40}}},
        WrapCase{"TwoWordsFit", "abcd efgh", 100, {{0, 9, 90}}},
        WrapCase{"LongWordStandsAlone", "abcdefghij klm", 50, {{0, 10, 100}, {11, 3, 30}}},
        WrapCase{"LongWordLast", "ab abcdefghij", 50, {{0, 2, 20}, {3, 10, 100}}},
        WrapCase{"TabFromRowStart", "\tab", 1000, {{0, 3, 60}}},
        WrapCase{"TabAtAStopAdvancesAFullTab", "abcd\tx", 1000, {{0, 6, 90}}},
        WrapCase{"TabBetweenStops", "ab\tx", 1000, {{0, 4, 50}}},
        WrapCase{"TabBeforeAWrappedWord", "ab\tcdefgh", 60, {{0, 2, 20}, {3, 6, 60}}},
        WrapCase{"TabStopsCountFromEachRow", "abcdef g\th", 70, {{0, 6, 60}, {7, 3, 50}}},
        WrapCase{"LeadingSpacesInANarrowView", "   ", 15, {{0, 0, 0}, {1, 0, 0}, {2, 1, 10}}},
        WrapCase{"NarrowerThanTheMargin", "ab cd", -4, {{0, 2, 20}, {3, 2, 20}}},
        WrapCase{"NewlineAfterAFullRow", "abcde\nf", 30, {{0, 5, 50}, {6, 1, 10}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Texts that would take hours if any step went back over the text per row.
TEST(WrapLarge, PathologicalTextsWrapInOnePass)
{
    const int n = 1 << 21;
    struct Big
    {
        std::string text;
        std::size_t rows;
    };
    std::vector<Big> texts;
    std::string oneLetterWords;
    for (int i = 0; i < n / 2; ++i)
        oneLetterWords += "a ";
    texts.push_back({oneLetterWords, std::size_t(n / 2 + 1)});  // the last row is empty
    texts.push_back({std::string(std::size_t(n), 'x'), 1});
    texts.push_back({std::string(std::size_t(n), ' '), std::size_t(n)});
    // Tabs alone never break, but the empty word at the end overflows: the
    // last tab separates it onto a row of its own.
    texts.push_back({std::string(std::size_t(n), '\t'), 2});
    for (const Big &big : texts)
    {
        std::vector<GTextLine> rows = Wrap(big.text, 15);
        EXPECT_EQ(rows.size(), big.rows);
        EXPECT_EQ(CheckWrapInvariants(big.text, rows, {Widths.data(), Tab, Margin, RowHeight}), "");
    }
}
}  // namespace
