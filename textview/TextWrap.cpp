/*
 * Cuts a text into rows in one loop, measuring a word at a time from the width table. x is the
 * pixel position within the current row; at each word end the loop either carries on in that row
 * or closes it through RowBuilder, which sets its rectangle and moves y down. rowStart marks where
 * the row began and scan where the word being measured begins.
 */
#include "textview/TextWrap.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

namespace
{
bool IsWordEnd(unsigned char c)
{
    // The 0 stops the measuring loop at the end of the text; a 0 inside the text ends a row too.
    return c == 0 || c == '\t' || c == '\n' || c == ' ';
}

int ClampToInt(std::int64_t v)
{
    return int(std::min<std::int64_t>(v, INT_MAX));
}

class RowBuilder
{
public:
    RowBuilder(const TextWrapMetrics &m, std::vector<GTextLine> &rows, std::int64_t y) : m_(m), rows_(rows), y_(y) {}

    // Ends the row [start, end) holding width pixels.
    void Add(int start, int end, std::int64_t width)
    {
        GTextLine row;
        row.RowStart = start;
        row.RowLen = end - start;
        // y_ stays 64 bits wide and is clamped just for the rectangle, so a very tall text does
        // not overflow.
        int y1 = ClampToInt(y_);
        row.RowRect = GRegion(m_.leftMargin, y1, ClampToInt(m_.leftMargin + width),
                              ClampToInt(y_ + m_.rowHeight - 1));
        rows_.push_back(row);
        y_ += m_.rowHeight;
    }

private:
    const TextWrapMetrics &m_;
    std::vector<GTextLine> &rows_;
    std::int64_t y_;
};
}  // namespace

bool WrapTextRows(const char *text, int length, const TextWrapMetrics &m, std::vector<GTextLine> &rows,
                  WrapPart *part)
{
    if (!text || !m.widths || length < 0)
        return true;
    const int tab = std::max(1, m.tabSize);
    RowBuilder builder(m, rows, part ? part->y : 0);
    int scan = part ? part->from : 0, rowStart = scan;
    std::int64_t x = 0;
    std::int64_t beforeSeparator = 0;  // row width up to the space or tab before the word at scan
    try
    {
        // The terminator is visited too: an empty text gets one row, and a final newline is
        // followed by an empty row.
        while (scan <= length)
        {
            int j = scan;
            unsigned char c;
            while (!IsWordEnd(c = static_cast<unsigned char>(text[j])))
            {
                x += m.widths[c];
                ++j;
            }
            std::int64_t wordEnd = x;
            if (c == '\t')
            {
                beforeSeparator = x;
                // With tab 40, x 35 moves to 40 and x 40 to 80: a tab advances by at least one
                // pixel.
                x = (x + tab) / tab * tab;
                scan = j + 1;
                continue;
            }
            if (c == ' ')
            {
                x += m.widths[' '];
                if (x < m.available)
                {
                    beforeSeparator = wordEnd;
                    scan = j + 1;
                    continue;
                }
            }
            bool wraps = x >= m.available;
            // With bytes 10 wide and 50 available, "aaa bbb" reaches 70 at its end, so row [0, 3)
            // closes with width 30 and "bbb" starts again at 4. A row's first word stays however
            // wide it is; moving it would repeat forever.
            if (wraps && scan > rowStart)
            {
                // The word moves to a new row and is measured again there.
                builder.Add(rowStart, scan - 1, beforeSeparator);
                rowStart = scan;
            }
            else
            {
                builder.Add(rowStart, j, wordEnd);
                rowStart = scan = j + 1;
            }
            x = 0;
            // After the last row rowStart is length + 1, which is no row start, so stopAt is not
            // asked.
            if (part && part->stopAt && rowStart <= length && part->stopAt(rowStart))
                break;
        }
    }
    catch (const std::bad_alloc &)
    {
        return false;
    }
    return true;
}
