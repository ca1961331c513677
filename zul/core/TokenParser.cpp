/*
 * Cuts a text into owned copies of its tokens, then read by index.
 */
#include "zul/core/TokenParser.h"

void TokenParser::Parse(std::string_view text, std::string_view delimiters)
{
    tokens_.clear();
    std::size_t at = 0;
    while (true)
    {
        std::size_t start = text.find_first_not_of(delimiters, at);
        if (start == std::string_view::npos)
            break;
        std::size_t end = text.find_first_of(delimiters, start);
        if (end == std::string_view::npos)
            end = text.size();
        tokens_.emplace_back(text.substr(start, end - start));
        // Resumes at the delimiter itself, which the next search skips: "a,,b" split at "," gives
        // [0,1), then [3,4).
        at = end;
    }
}

const std::string &TokenParser::Get(int index) const
{
    // Static, so the returned reference outlives the call.
    static const std::string none;
    if (index < 0 || index >= Length())
        return none;
    return tokens_[std::size_t(index)];
}
