// A link run of a text view: a web address or an e-mail address.
#pragma once

#include "textview/GTextStyle.h"

// Blue: red is the low byte of a colour value.
inline constexpr COLOUR LINK_COLOUR = 0xFF0000;

class GUrl : public GTextStyle
{
public:
    GUrl(GTextView *owner, int start, int length, bool isEmail);

    // A left double click (or a call without a mouse event) opens the link.
    bool OpenOnClick(GMouse *m) override;
    int CursorShape() override;

    bool IsEmail;
};
