// Handing a link of a text view to the desktop.
#include <string>
#include <string_view>
#include <strings.h>

#include "textview/GTextView.h"
#include "zul/gui/ZulExecute.h"

namespace
{
bool IsEmailLink(std::string_view link)
{
    bool mailto = link.size() >= 7 && strncasecmp(link.data(), "mailto:", 7) == 0;
    return mailto || (link.find('@') != link.npos && link.find('/') == link.npos);
}

// The address becomes one argument of the mail program: one that would split
// into several, or that the program would read as an option, is refused.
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

// Splits "program args" where the program name may be quoted; false when the
// name has no end.
bool SplitCommand(const std::string &command, std::string &program, std::string &args)
{
    if (command.empty())
        return false;
    char quote = command.front();
    bool quoted = quote == '"' || quote == '\'';
    std::size_t end = quoted ? command.find(quote, 1) : command.find(' ');
    if (end == std::string::npos)
        return false;
    program = command.substr(quoted ? 1 : 0, end - (quoted ? 1 : 0));
    args = command.substr(end + 1);
    return true;
}
}  // namespace

void GTextView::OpenLink(const char *link)
{
    if (!link)
        return;
    std::string_view text(link);
    if (!IsEmailLink(text))
    {
        ZulExecute(link, "", "");
        return;
    }
    std::string command;
    if (!IsPlainArgument(text) || !ZulGetAppForMimeType("application/email", command))
        return;
    std::size_t mark = command.find("%1");
    if (mark != std::string::npos)
        command.replace(mark, 2, text);
    else
        command.append(" ").append(text);
    std::string program, args;
    if (SplitCommand(command, program, args))
        ZulExecute(program.c_str(), args.c_str(), ".");
}
