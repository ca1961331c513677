// Page "Resize": a file length shown in a unit, a typed size read strictly,
// and the length set without ever creating or cutting the file by opening it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The units of the unit box by index: bytes, KB, MB, GB.
inline constexpr int UNIT_BYTES = 0;
inline constexpr int UNIT_GB = 3;
std::int64_t UnitFactor(int unit);

// The largest unit in which length is at least 1.
int LargestUnit(std::int64_t length);
// length in unit: whole bytes, or the other units with two decimals.
std::string LengthInUnit(std::int64_t length, int unit);

enum class SizeParse
{
    OK,
    NOT_A_NUMBER,    // empty, junk, a sign, not finite
    PART_OF_A_BYTE,  // a decimal mark in a number of bytes
    AMBIGUOUS,       // a mark followed by three digits: thousands or decimals?
    TOO_LARGE        // beyond a 64-bit length
};

// A size of digits with at most one decimal mark ("." or ",", whatever the
// locale) and surrounding blanks, times the unit's factor, its fraction cut
// off. Bytes take no mark; a mark with exactly three digits after it ("1,000")
// is refused, as it reads as a thousands separator in many places.
SizeParse ParseSize(std::string_view text, int unit, std::int64_t &length);

// Sets the length of the regular file at path (a link: its target) without
// creating or cutting it on opening. 0 on success, else the system's error
// number; EINVAL for something that is not a regular file.
int SetFileLength(const std::string &path, std::int64_t length, bool &opened);
