/*
 * Checks wrapped rows against rules that hold for any correct wrap, without wrapping the text
 * again. Rows must cover the text from start to end with exactly one separator byte between
 * neighbours, and their rectangles must stack without gaps and match the measured widths. The
 * result is empty when all rules hold, otherwise it names the first one broken.
 */
#include "WrapInvariants.h"

#include <algorithm>
#include <cstring>

namespace
{
int RowWidth(const std::string &text, const GTextLine &row, const WrapFont &font)
{
    int x = 0;
    for (int i = row.RowStart; i < row.RowStart + row.RowLen; ++i)
    {
        auto b = static_cast<unsigned char>(text[std::size_t(i)]);
        // A tab moves to the next stop strictly beyond x: with stops every 32 pixels, 31 goes to
        // 32 and 32 to 64.
        x = b == '\t' ? (x + font.tabSize) / font.tabSize * font.tabSize : x + font.widths[b];
    }
    return x;
}

std::string RowName(std::size_t k)
{
    return "row " + std::to_string(k) + ": ";
}
}  // namespace

std::string CheckWrapInvariants(const std::string &text, const std::vector<GTextLine> &rows, const WrapFont &font)
{
    if (rows.empty())
        return "no rows";
    auto newlines = std::count(text.begin(), text.end(), '\n');
    // Each newline ends a row, so n newlines need at least n + 1 rows.
    if (std::int64_t(rows.size()) < newlines + 1)
        return "fewer rows than lines";
    if (rows.front().RowStart != 0)
        return "first row does not start at 0";
    const GTextLine &last = rows.back();
    if (last.RowStart + last.RowLen != int(text.size()))
        return "last row does not end at the text's end";
    for (std::size_t k = 0; k < rows.size(); ++k)
    {
        const GTextLine &row = rows[k];
        int y1 = int(k) * font.rowHeight;
        if (row.RowRect.y1 != y1 || row.RowRect.y2 != y1 + font.rowHeight - 1)
            return RowName(k) + "wrong y";
        if (row.RowRect.x1 != font.leftMargin || row.RowRect.x2 != font.leftMargin + RowWidth(text, row, font))
            return RowName(k) + "wrong x";
        if (k + 1 == rows.size())
            break;
        int separator = row.RowStart + row.RowLen;
        if (rows[k + 1].RowStart != separator + 1)
            return RowName(k) + "not exactly one byte before the next row";
        char c = text[std::size_t(separator)];
        if (!std::strchr(" \t\n", c) && c != 0)
            return RowName(k) + "ends at a byte that is no separator";
    }
    return {};
}
