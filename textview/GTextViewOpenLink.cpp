// Handing a link of a text view to the desktop.
#include <string>

#include "textview/GTextView.h"
#include "textview/MailCommand.h"
#include "zul/gui/ZulExecute.h"

void GTextView::OpenLink(const char *link)
{
    if (!link)
        return;
    if (!IsEmailLink(link))
    {
        ZulExecute(link, "", "");
        return;
    }
    std::string command, program, args;
    if (ZulGetAppForMimeType("application/email", command) && BuildMailCommand(command, link, program, args))
        ZulExecute(program.c_str(), args.c_str(), ".");
}
