/*
 * Checks that a text is split at any character of a delimiter set, with Tokens collecting the
 * result through Length and Get so that whole lists can be compared.
 */
#include "zul/core/TokenParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::string> Tokens(const TokenParser &parser)
{
    std::vector<std::string> tokens;
    for (int i = 0; i < parser.Length(); i++)
        tokens.push_back(parser.Get(i));
    return tokens;
}

TEST(TokenParser, SplitsAtAnyDelimiterWithoutEmptyTokens)
{
    struct Case
    {
        const char *text;
        const char *delimiters;
        std::vector<std::string> tokens;
    };
    // A run of delimiters acts as one, and delimiters at either end add nothing. Without
    // delimiters the whole text is one token, but an empty text gives none.
    const Case cases[] = {
        {"*.cpp *.h", " ,;", {"*.cpp", "*.h"}},
        {"*.cpp;*.h,*.txt", " ,;", {"*.cpp", "*.h", "*.txt"}},
        {"  ;;, *.cpp ,,; *.h ;; ", " ,;", {"*.cpp", "*.h"}},
        {"", " ,;", {}},
        {" ;, ", " ,;", {}},
        {"single", " ,;", {"single"}},
        {"a b", "", {"a b"}},
        {"a\tb\nc", "\t\n", {"a", "b", "c"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Tokens(TokenParser(c.text, c.delimiters)), c.tokens) << '"' << c.text << '"';
}

TEST(TokenParser, OutOfRangeGivesEmptyTextAndParseReplaces)
{
    // Two tokens have the indexes 0 and 1, so -1 and 2 lie just outside on either side.
    TokenParser parser("a b", " ");
    EXPECT_EQ(parser.Get(-1), "");
    EXPECT_EQ(parser.Get(2), "");
    EXPECT_EQ(parser[1], "b");
    parser.Parse("x", " ");
    EXPECT_EQ(Tokens(parser), std::vector<std::string>{"x"});
}

}  // namespace
