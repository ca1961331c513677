// A text builder: texts pushed one after another, taken out as one text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zul/core/BytePipe.h"

class StringPipe : public BytePipe
{
public:
    using BytePipe::Push;
    // Appends text, or its first length bytes when length is not -1 (clamped
    // at the terminator). A null text appends nothing.
    bool Push(const char *text, std::int64_t length = -1);
    bool Push(std::string_view text) { return BytePipe::Push(text.data(), std::int64_t(text.size())); }
    // All that was pushed, as one text (the pipe keeps it); none when memory
    // runs out.
    std::optional<std::string> NewStr() const;
};
