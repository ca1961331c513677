/*
 * Checks the about box text in two ways: AboutText with given values must give exact lines, and
 * AboutText without arguments must carry this build's version, date and contact lines.
 */
#include "app/AboutText.h"

#include <gtest/gtest.h>

namespace {

struct AboutCase
{
    int major, minor;
    const char *platform, *kind;
    const char *firstLine;
};

TEST(AboutTextTest, FirstLinesShowTheMinorVersionWithTwoDigits)
{
    const AboutCase cases[] = {
        {1, 50, "Linux", "Release", "Tarvel, v1.50 (Linux Release)"},
        {1, 5, "Linux", "Release", "Tarvel, v1.05 (Linux Release)"},
        {2, 0, "Win32", "Debug", "Tarvel, v2.00 (Win32 Debug)"},
    };
    for (const AboutCase &c : cases) {
        std::string text = AboutText(c.major, c.minor, c.platform, c.kind, "Sep 28 2001", "10:42:12");
        EXPECT_EQ(text.substr(0, text.find('\n')), c.firstLine);
        // The 29 characters are 7 for "Built: ", 11 for the date, 2 for the comma and space, 8 for
        // the time and 1 for the line break.
        EXPECT_EQ(text.substr(text.find('\n') + 1, 29), "Built: Sep 28 2001, 10:42:12\n");
    }
}

TEST(AboutTextTest, ThisBuildIsVersion150WithContactLinesAfterAnEmptyLine)
{
    std::string text = AboutText();
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("Tarvel, v1.50 (", 0), 0u) << text;
    EXPECT_NE(text.find(")\nBuilt: " __DATE__ ", "), std::string::npos) << text;
    std::size_t gap = text.find("\n\n");
    ASSERT_NE(gap, std::string::npos);
    EXPECT_LT(gap + 2, text.size());
}

}  // namespace
