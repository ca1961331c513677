/*
 * Turns a mail command and a link into a program and its arguments. The link is checked before it
 * enters the line, because the split that follows looks for spaces and quotes. IsEmailLink stands
 * apart and judges a link by its text alone.
 */
#include "textview/MailCommand.h"

#include "zul/core/ZulString.h"

namespace
{
bool IsPlainArgument(std::string_view link)
{
    if (link.empty() || link.front() == '-')
        return false;
    for (unsigned char c : link)
    {
        if (c <= ' ' || c == 0x7F || c == '"' || c == '\'' || c == '\\')
            return false;
    }
    return true;
}
}  // namespace

bool IsEmailLink(std::string_view link)
{
    bool mailto = StartsWithIgnoringAsciiCase(link, "mailto:");
    return mailto || (link.find('@') != link.npos && link.find('/') == link.npos);
}

bool BuildMailCommand(const std::string &command, std::string_view link, std::string &program, std::string &args)
{
    if (!IsPlainArgument(link))
        return false;
    std::string line = command;
    std::size_t mark = line.find("%1");
    if (mark != std::string::npos)
        line.replace(mark, 2, link);
    else
        line.append(" ").append(link);
    // The line holds at least the link, which is not empty, so front() is valid.
    char quote = line.front();
    bool quoted = quote == '"' || quote == '\'';
    std::size_t end = quoted ? line.find(quote, 1) : line.find(' ');
    if (end == std::string::npos)
        return false;
    std::size_t from = quoted ? 1 : 0;
    program = line.substr(from, end - from);
    std::size_t rest = line.find_first_not_of(' ', end + 1);
    args = rest == std::string::npos ? std::string() : line.substr(rest);
    // An empty command makes a line that starts with a space, hence an empty program and false.
    return !program.empty();
}
