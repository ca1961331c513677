/*
 * Turns C strings into counted bytes for BytePipe and copies its bytes back out as a string.
 */
#include "zul/core/StringPipe.h"

#include <cstring>

bool StringPipe::Push(const char *text, std::int64_t length)
{
    if (!text)
        return false;
    // Any negative length means up to the terminator.
    std::size_t size = length < 0 ? std::strlen(text) : ::strnlen(text, std::size_t(length));
    return BytePipe::Push(text, std::int64_t(size));
}

std::optional<std::string> StringPipe::NewStr() const
{
    std::string text;
    if (!CopyAll(text))
        return std::nullopt;
    return text;
}
