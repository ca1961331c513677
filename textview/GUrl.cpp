#include "textview/GUrl.h"

#include <string>

#include "textview/GTextView.h"
#include "zul/gui/GMouse.h"
#include "zul/gui/GView.h"
#include "zul/gui/ZulExecute.h"

GUrl::GUrl(GTextView *owner, int start, int length, bool isEmail)
    : GTextStyle(owner, start, length, owner ? owner->GetLinkFont() : nullptr, LINK_COLOUR), IsEmail(isEmail)
{
}

bool GUrl::OpenOnClick(GMouse *m)
{
    if (!Owner)
        return false;
    if (m && !(m->Left() && m->Double()))
        return false;
    std::string link = Owner->TextRange(RunStart, RunLen);
    if (link.empty())
        return false;
    Owner->OpenLink(link.c_str());
    return true;
}

int GUrl::CursorShape()
{
    int major = 0;
    return ZulGetOs(&major) == ZUL_OS_NT && major >= 5 ? ZUL_CURSOR_HAND : ZUL_CURSOR_ARROW;
}
