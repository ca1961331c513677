// Splits a text into tokens at any of a set of delimiter characters. Runs of
// delimiters, and delimiters at either end, make no empty tokens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TokenParser
{
public:
    TokenParser() = default;
    TokenParser(std::string_view text, std::string_view delimiters) { Parse(text, delimiters); }

    void Parse(std::string_view text, std::string_view delimiters);
    int Length() const { return int(tokens_.size()); }
    // The token at index, or an empty text outside the range.
    const std::string &Get(int index) const;
    const std::string &operator[](int index) const { return Get(index); }

private:
    std::vector<std::string> tokens_;
};
