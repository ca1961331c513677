// A link run of a text view: a web address or an e-mail address.
#pragma once

#include <string>

#include "textview/GTextStyle.h"

// Blue: red is the low byte of a colour value.
inline constexpr COLOUR LINK_COLOUR = 0xFF0000;

class GUrl : public GTextStyle
{
public:
    GUrl(GTextView *owner, int start, int length, bool isEmail);

    // A left double click (or a call without a mouse event) opens the link.
    bool OpenOnClick(GMouse *m) override;
    // "Open URL" or "New Email to...", then "Copy link location".
    bool FillMenu(GSubMenu *menu) override;
    void DoMenuCommand(int id) override;
    int CursorShape() override;
    std::unique_ptr<GTextStyle> Detached() const override;

    bool IsEmail;

private:
    // The link's bytes: those of the owner's text, or the copy a detached run keeps.
    std::string LinkText() const;
    std::string kept_;
    bool detached_ = false;
};
