// Replacing every occurrence of one text by another in a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

struct ReplaceOptions
{
    std::string Find;     // never empty
    std::string Replace;
    bool WholeWords = false;  // only occurrences with no word character on either side
    bool MatchCase = false;   // else ASCII letters match in either case
};

// Letters, digits, '_' and every byte of 0x80 and above (a part of a UTF-8
// character), so that a replacement never splits a word.
inline bool IsWordByte(unsigned char c)
{
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_' || c >= 0x80;
}

// Finds the occurrences left to right, never overlapping; the inserted text
// is not searched again. When there is at least one, appends the new text to
// out. Returns the number of replacements, or -1 (out then undefined) when the
// new text would grow beyond limit bytes.
std::int64_t ReplaceAll(std::string_view text, const ReplaceOptions &options, std::string &out,
                        std::size_t limit = std::numeric_limits<std::size_t>::max());
