/*
 * Converts between byte counts and the text a user sees or types, and sets the length of a file on
 * disk. The conversions share one table of factors, UnitFactor, so display and parsing agree on
 * powers of 1024. Parsing trims, checks the characters, refuses doubtful marks and only then
 * converts.
 */
#include "app/FileLength.h"

#include "zul/core/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>

std::int64_t UnitFactor(int unit)
{
    // Each unit adds 10 bits: MB is index 2, so 1 << 20 = 1048576. Indexes outside the range are
    // held to bytes or GB.
    return unit <= UNIT_BYTES ? 1 : std::int64_t(1) << (10 * std::min(unit, UNIT_GB));
}

int LargestUnit(std::int64_t length)
{
    int unit = UNIT_BYTES;
    // 1536 reaches 1024 but not 1048576, so it stops at KB. Zero and negative lengths stay in
    // bytes.
    while (unit < UNIT_GB && length >= UnitFactor(unit + 1))
        ++unit;
    return unit;
}

std::string LengthInUnit(std::int64_t length, int unit)
{
    char text[64];
    if (unit == UNIT_BYTES)
        std::snprintf(text, sizeof text, "%" PRId64, length);
    else
        std::snprintf(text, sizeof text, "%0.2f", double(length) / double(UnitFactor(unit)));
    return text;
}

namespace
{

std::string_view Trimmed(std::string_view text)
{
    const char *blanks = " \t";
    std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Digits with at most one decimal mark and at least one digit.
bool IsPlainNumber(std::string_view text, std::size_t &mark)
{
    mark = std::string_view::npos;
    bool digit = false;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if ((c == '.' || c == ',') && mark == std::string_view::npos)
            mark = i;
        else
            return false;
    }
    return digit;
}

}  // namespace

SizeParse ParseSize(std::string_view text, int unit, std::int64_t &length)
{
    text = Trimmed(text);
    std::size_t mark;
    if (!IsPlainNumber(text, mark))
        return SizeParse::NOT_A_NUMBER;
    if (mark != std::string_view::npos && unit == UNIT_BYTES)
        return SizeParse::PART_OF_A_BYTE;
    // "1,000" has its mark at 1 and 5 - 1 - 1 = 3 digits after it, so it is refused. ".125"
    // passes, as nothing before the mark could be thousands.
    if (mark != std::string_view::npos && mark > 0 && text.size() - mark - 1 == 3)
        return SizeParse::AMBIGUOUS;
    std::string number(text);
    // from_chars takes only a point, whatever the locale, so a comma is replaced first.
    if (mark != std::string_view::npos)
        number[mark] = '.';
    // Whole bytes are read exactly; a fraction of a larger unit through a double.
    if (unit == UNIT_BYTES)
    {
        auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), length);
        (void)end;
        return error == std::errc() ? SizeParse::OK : SizeParse::TOO_LARGE;
    }
    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    // Out of range with a whole part that is not zero: too large, not a tiny fraction.
    if (error != std::errc() && number.find_first_of("123456789") < mark)
        return SizeParse::TOO_LARGE;
    double bytes = std::trunc(value * double(UnitFactor(unit)));
    // The limit is 2^63, the first double beyond the 64-bit range; converting it would be
    // undefined.
    if (!std::isfinite(bytes) || bytes >= 9223372036854775808.0)
        return SizeParse::TOO_LARGE;
    length = std::int64_t(bytes);
    return SizeParse::OK;
}

int SetFileLength(const std::string &path, std::int64_t length, bool &opened)
{
    // Only a regular file: opening a device or a FIFO can already do something.
    UniqueFd fd(OpenRegularFile(path, O_WRONLY));
    // Lets the caller tell a failed open from a failed change of length.
    opened = bool(fd);
    if (!fd)
        return errno;
    int error = ::ftruncate(fd.Get(), off_t(length)) != 0 ? errno : 0;
    // A failing close counts too, but does not replace an earlier ftruncate error.
    if (::close(fd.Release()) != 0 && !error)
        error = errno;
    return error;
}
