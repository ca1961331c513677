/*
 * Converts byte strings to UTF-8 and back through a table of the 128 characters above ASCII,
 * looked up by code page. Decoding indexes that table directly, while encoding sorts a reversed
 * copy once per call and binary-searches it for each character. With a null table both directions
 * take the byte value itself as the character code.
 */
#include "textview/CodePageText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include <QList>
#include <QString>

#include "zul/gui/GdcCodePage.h"

namespace
{
constexpr char32_t Replacement = 0xFFFD;

char32_t CharOf(unsigned char b, const std::uint16_t *table)
{
    if (b < 0x80 || !table)
        return b;  // ASCII, or ISO-8859-1 where the code is the byte
    return table[b - 0x80];
}

// The code page's characters above ASCII sorted by character, for lookups.
using Reverse = std::array<std::pair<char32_t, unsigned char>, 128>;

// Pairs sort by character and then by byte, so a character listed twice maps back to its lowest
// byte. The table must not be null.
Reverse ReverseOf(const std::uint16_t *table)
{
    Reverse reverse;
    for (int b = 0x80; b <= 0xFF; ++b)
        reverse[std::size_t(b - 0x80)] = {table[b - 0x80], static_cast<unsigned char>(b)};
    std::sort(reverse.begin(), reverse.end());
    return reverse;
}

char ByteOf(char32_t c, const std::uint16_t *table, const Reverse &reverse)
{
    if (c < 0x80)
        return char(c);
    if (!table)
        return c <= 0xFF ? char(c) : '?';
    // Undefined bytes stand in the table as U+FFFD; without this test the search would return one
    // of them.
    if (c == Replacement)
        return '?';
    auto at = std::lower_bound(reverse.begin(), reverse.end(), std::make_pair(c, static_cast<unsigned char>(0)));
    return at != reverse.end() && at->first == c ? char(at->second) : '?';
}
}  // namespace

std::string CodePageToUtf8(std::string_view bytes, int codePage)
{
    const std::uint16_t *table = GdcGetCodePageMappingTable(codePage);
    std::u32string chars(bytes.size(), U'\0');
    std::transform(bytes.begin(), bytes.end(), chars.begin(),
                   [table](char b) { return CharOf(static_cast<unsigned char>(b), table); });
    return QString::fromUcs4(chars.data(), qsizetype(chars.size())).toStdString();
}

std::string Utf8ToCodePage(std::string_view utf8, int codePage)
{
    const std::uint16_t *table = GdcGetCodePageMappingTable(codePage);
    // Without a table the array stays empty, and ByteOf returns before reading it.
    const Reverse reverse = table ? ReverseOf(table) : Reverse{};
    // Invalid UTF-8 arrives here as U+FFFD, which no code page holds.
    QList<uint> chars = QString::fromUtf8(utf8.data(), qsizetype(utf8.size())).toUcs4();
    std::string bytes(std::size_t(chars.size()), '\0');
    std::transform(chars.begin(), chars.end(), bytes.begin(),
                   [&](uint c) { return ByteOf(char32_t(c), table, reverse); });
    return bytes;
}
