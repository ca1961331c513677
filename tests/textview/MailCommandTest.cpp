// Which links go to the mail program, and the command that takes them there.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "textview/MailCommand.h"

namespace
{
// Checks how a link is told to be an email address and how a command template and a link become a
// program and its arguments. The first test calls IsEmailLink on single links. The table cases
// pass a command and a link to BuildMailCommand and compare its result, and the two strings it
// fills in only when it succeeds.
TEST(MailCommand, EmailLinksAreRecognised)
{
    EXPECT_TRUE(IsEmailLink("joe@example.org"));
    EXPECT_TRUE(IsEmailLink("MAILTO:joe@example.org"));
    // The prefix is enough by itself, with no '@' after it.
    EXPECT_TRUE(IsEmailLink("mailto:list"));
    EXPECT_FALSE(IsEmailLink("http://user@host.org/"));
    // An '@' does not make an address when a path follows the host.
    EXPECT_FALSE(IsEmailLink("user@host/path"));
    EXPECT_FALSE(IsEmailLink("http://example.org"));
}

struct CommandCase
{
    const char *name;
    std::string command, link;
    // When false, program and args are not compared, so the table leaves them empty.
    bool built;
    std::string program, args;
};

// Tests are listed by the case's name.
void PrintTo(const CommandCase &c, std::ostream *os)
{
    *os << c.name;
}

class MailCommandCases : public ::testing::TestWithParam<CommandCase>
{
};

TEST_P(MailCommandCases, Builds)
{
    const CommandCase &c = GetParam();
    std::string program = "untouched", args = "untouched";
    EXPECT_EQ(BuildMailCommand(c.command, c.link, program, args), c.built);
    if (c.built)
    {
        EXPECT_EQ(program, c.program);
        EXPECT_EQ(args, c.args);
    }
}

// The link takes the place of %1, or follows the command after a space when there is no %1. Quotes
// round the program are removed and let its path hold a space.
INSTANTIATE_TEST_SUITE_P(
    Table, MailCommandCases,
    ::testing::Values(
        CommandCase{"Placeholder", "xdg-email %1", "joe@x.org", true, "xdg-email", "joe@x.org"},
        CommandCase{"AppendedAfterASpace", "xdg-email", "joe@x.org", true, "xdg-email", "joe@x.org"},
        CommandCase{"MailtoKept", "xdg-email %1", "mailto:joe@x.org", true, "xdg-email", "mailto:joe@x.org"},
        CommandCase{"QuotedProgram", "\"/opt/my mail/send\" --to %1 --now", "a@b.c", true, "/opt/my mail/send",
                    "--to a@b.c --now"},
        CommandCase{"SingleQuotes", "'send' %1", "a@b.c", true, "send", "a@b.c"},
        CommandCase{"UnterminatedQuote", "\"send %1", "a@b.c", false, "", ""},
        CommandCase{"NoCommand", "", "a@b.c", false, "", ""},
        // An address must stay one argument and never read as an option.
        CommandCase{"LeadingDash", "xdg-email %1", "-x@evil.org", false, "", ""},
        CommandCase{"Space", "xdg-email %1", "a b@c.d", false, "", ""},
        CommandCase{"Quote", "xdg-email %1", "a\"@c.d", false, "", ""}),
    [](const auto &info) { return std::string(info.param.name); });
}  // namespace
