/*
 * Lets a run of text behave as a link, opened by a double click or from its menu. Both ways end in
 * OpenOnClick, which hands the address to the owner's OpenLink. The address comes from LinkText,
 * which reads the owner's text anew by RunStart and RunLen, or the stored bytes once the run is
 * detached.
 */
#include "textview/GUrl.h"

#include <string>

#include "textview/GTextView.h"
#include "zul/gui/GMenuItem.h"
#include "zul/gui/GMouse.h"
#include "zul/gui/GSubMenu.h"
#include "zul/gui/GView.h"
#include "zul/gui/ZulExecute.h"

// A null owner is accepted: the run then has no link font and OpenOnClick returns false.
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
    std::string link = LinkText();
    if (link.empty())
        return false;
    Owner->OpenLink(link.c_str());
    return true;
}

int GUrl::CursorShape()
{
    int major = 0;
    // NT 4 fails the version test and gets the arrow.
    return ZulGetOs(&major) == ZUL_OS_NT && major >= 5 ? ZUL_CURSOR_HAND : ZUL_CURSOR_ARROW;
}

std::string GUrl::LinkText() const
{
    if (detached_)
        return kept_;
    return Owner ? Owner->TextRange(RunStart, RunLen) : std::string();
}

std::unique_ptr<GTextStyle> GUrl::Detached() const
{
    auto copy = std::make_unique<GUrl>(*this);
    // LinkText runs on the original, so detaching an already detached run passes its kept bytes
    // on.
    copy->kept_ = LinkText();
    copy->detached_ = true;
    return copy;
}

bool GUrl::FillMenu(GSubMenu *menu)
{
    if (!menu)
        return false;
    if (IsEmail)
        menu->AddItem(GTextView::MenuText(TEXTVIEW_STR_NEW_EMAIL), TEXTVIEW_CMD_NEW_EMAIL);
    else
        menu->AddItem(GTextView::MenuText(TEXTVIEW_STR_OPEN_URL), TEXTVIEW_CMD_OPEN_URL);
    menu->AddItem(GTextView::MenuText(TEXTVIEW_STR_COPY_LINK), TEXTVIEW_CMD_COPY_LINK);
    return true;
}

void GUrl::DoMenuCommand(int id)
{
    if (id == TEXTVIEW_CMD_OPEN_URL || id == TEXTVIEW_CMD_NEW_EMAIL)
    {
        // Both commands share this path; IsEmail decides just the menu entry.
        OpenOnClick(nullptr);
    }
    else if (id == TEXTVIEW_CMD_COPY_LINK && Owner)
    {
        std::string link = LinkText();
        if (!link.empty())
            Owner->PutOnClipboard(link);
    }
}
