// Link detection: which byte ranges of a text become link runs.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "TextViewTestApp.h"
#include "textview/GUrl.h"
#include "textview/LinkScan.h"

namespace
{
// Checks which byte ranges of a text become links and how the resulting runs behave. The table
// cases set a text in a view, walk its runs with NextRun, and compare each against the expected
// start, length and kind. A second test drives LinkScanner directly over very long texts and
// counts the spans it yields. The last two look runs up by position and under a selection, and
// check which clicks pass a link on to the view's OpenLink.
struct ExpectedLink
{
    // Bytes into the text, not characters: {6, 8} covers bytes 6 to 13.
    int start, length;
    bool email;
};

struct LinkCase
{
    // Also becomes part of the test's name, so GoogleTest needs it unique and free of spaces and
    // punctuation.
    const char *name;
    std::string text;
    // In text order, because the test walks the runs in step with this list; empty when the text
    // has no link.
    std::vector<ExpectedLink> links;
};

// Tests are listed by the case's name.
void PrintTo(const LinkCase &c, std::ostream *os)
{
    *os << c.name;
}

class LinkCases : public ::testing::TestWithParam<LinkCase>
{
protected:
    static void SetUpTestSuite() { TextViewApp(); }
};

TEST_P(LinkCases, RunsCoverExactlyTheLinks)
{
    const LinkCase &c = GetParam();
    TestTextView view;
    ASSERT_TRUE(view.Name(c.text.c_str()));
    ASSERT_EQ(view.RunCount(), c.links.size());
    // NextRun(0) starts the walk at the first byte and NextRun(-1) goes on after the run given
    // last, so after the final expected link it must return null.
    GTextStyle *run = view.NextRun(0);
    for (const ExpectedLink &want : c.links)
    {
        ASSERT_NE(run, nullptr);
        auto *url = dynamic_cast<GUrl *>(run);
        ASSERT_NE(url, nullptr);
        EXPECT_EQ(view.Name().substr(std::size_t(run->RunStart), std::size_t(run->RunLen)),
                  c.text.substr(std::size_t(want.start), std::size_t(want.length)));
        EXPECT_EQ(run->RunStart, want.start);
        EXPECT_EQ(run->RunLen, want.length);
        EXPECT_EQ(url->IsEmail, want.email);
        EXPECT_EQ(run->Owner, &view);
        EXPECT_EQ(run->RunFont, view.GetLinkFont());
        EXPECT_EQ(run->RunColour, LINK_COLOUR);
        run = view.NextRun(-1);
    }
    EXPECT_EQ(run, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkCases,
    ::testing::Values(
        LinkCase{"WebWithQuery", "see http://example.com/a?b=c&d=1 now", {{4, 28, false}}},
        LinkCase{"CapitalHIsNoLink", "Http://example.com", {}},
        LinkCase{"MixedCaseAfterTheH", "hTTP:/x.org/%7E~y!", {{0, 18, false}}},
        LinkCase{"WebEndsAtAComma", "(http://a.b/c), next", {{1, 12, false}}},
        LinkCase{"EmailAtTheStart", "joe.bloggs@example.com wrote", {{0, 22, true}}},
        LinkCase{"EmailEndsBeforeAComma", "mail a-b_c:d@x.org, or not", {{5, 13, true}}},
        LinkCase{"AtWithNothingBefore", "say @example.com", {}},
        LinkCase{"AtWithoutADotAfter", "joe@localhost", {}},
        LinkCase{"WebWithUserFoundOnce", "http://user@host.org/", {{0, 21, false}}},
        LinkCase{"TwoLinks", "a@b.c http://d", {{0, 5, true}, {6, 8, false}}},
        LinkCase{"ShortAfterH", "http:", {}},
        LinkCase{"HighBytesEndALink", "http://a\xe9z", {{0, 8, false}}},
        LinkCase{"AtAfterADotlessAt", "x@y@z.org", {{0, 9, true}}}),
    [](const auto &info) { return std::string(info.param.name); });

// Nothing is timed here. With about two million bytes a text, a scanner that started over at each
// '@' or 'h' would need on the order of n * n steps, and the test would seem to hang.
TEST(LinkScan, PathologicalTextsScanInOnePass)
{
    const int n = 1 << 21;
    std::vector<std::pair<std::string, int>> texts;
    std::string ats, dotlessLinks;
    for (int i = 0; i < n / 2; ++i)
        ats += "a@";
    texts.emplace_back(ats, 0);
    texts.emplace_back(std::string(std::size_t(n), '@'), 0);
    texts.emplace_back("a@" + std::string(std::size_t(n), 'b') + ".c", 1);
    texts.emplace_back(std::string(std::size_t(n), 'h'), 0);
    for (const auto &[text, count] : texts)
    {
        LinkScanner scanner(text.data(), int(text.size()));
        LinkSpan link;
        int found = 0;
        // Next fills link and returns true for each link found, then false at the end of the text.
        while (scanner.Next(link))
            ++found;
        EXPECT_EQ(found, count);
    }
}

TEST(LinkRuns, RunAtAndNextRunFollowTheSelection)
{
    TextViewApp();
    TestTextView view;
    // Runs [0, 6), [9, 19) and [22, 28).
    ASSERT_TRUE(view.Name("a@b.cc x http://q.r y e@f.gg"));
    ASSERT_EQ(view.RunCount(), 3u);
    EXPECT_EQ(view.RunAt(0)->RunStart, 0);
    EXPECT_EQ(view.RunAt(5)->RunStart, 0);
    EXPECT_EQ(view.RunAt(6), nullptr);
    EXPECT_EQ(view.RunAt(9)->RunStart, 9);
    EXPECT_EQ(view.RunAt(-1), nullptr);
    // From a position, runs that end before it are skipped; one ending at it is not.
    EXPECT_EQ(view.NextRun(6)->RunStart, 0);
    EXPECT_EQ(view.NextRun(7)->RunStart, 9);
    EXPECT_EQ(view.NextRun(-1)->RunStart, 22);
    EXPECT_EQ(view.NextRun(-1), nullptr);
    EXPECT_EQ(view.NextRun(40), nullptr);
    // Runs wholly inside the selection are drawn as selected text.
    view.SelFrom = 25;
    // The ends may come in either order. This selects [8, 25), which hides the run [9, 19) but
    // holds only part of [22, 28), so that one is still returned.
    view.SelTo = 8;
    EXPECT_EQ(view.NextRun(0)->RunStart, 0);
    EXPECT_EQ(view.NextRun(-1)->RunStart, 22);
    view.SelFrom = 0;
    view.SelTo = 22;
    EXPECT_EQ(view.NextRun(0)->RunStart, 22);
    view.SelTo = 30;
    EXPECT_EQ(view.NextRun(0), nullptr);
}

TEST(LinkRuns, UrlOpensOnlyOnALeftDoubleClickAndShowsAHand)
{
    TextViewApp();
    class OpeningView : public TestTextView
    {
    public:
        void OpenLink(const char *link) override { Opened.push_back(link); }
        std::vector<std::string> Opened;
    } view;
    ASSERT_TRUE(view.Name("go http://x.y/z now"));
    GTextStyle *run = view.RunAt(3);
    ASSERT_NE(run, nullptr);
    GMouse single;
    single.Flags = GMouse::LEFT | GMouse::DOWN;
    GMouse rightDouble;
    rightDouble.Flags = GMouse::RIGHT | GMouse::DOWN | GMouse::DOUBLE;
    GMouse leftDouble;
    leftDouble.Flags = GMouse::LEFT | GMouse::DOWN | GMouse::DOUBLE;
    EXPECT_FALSE(run->OpenOnClick(&single));
    EXPECT_FALSE(run->OpenOnClick(&rightDouble));
    EXPECT_TRUE(run->OpenOnClick(&leftDouble));
    // A null mouse event counts as a request to open, so of the four calls this one and the left
    // double click reach OpenLink.
    EXPECT_TRUE(run->OpenOnClick(nullptr));
    EXPECT_EQ(view.Opened, (std::vector<std::string>{"http://x.y/z", "http://x.y/z"}));
    EXPECT_EQ(run->CursorShape(), ZUL_CURSOR_HAND);
    // With no view to hand the link to, even the null event that opened the run above returns
    // false.
    GUrl orphan(nullptr, 0, 1, false);
    EXPECT_FALSE(orphan.OpenOnClick(nullptr));
}
}  // namespace
