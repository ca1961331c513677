// The drawing attributes of a font: colours, transparency, underline, the
// code page its bytes are read in and its tab size.
#pragma once

#include "zul/core/GSurface.h"

class GdcFont
{
public:
    // Text colour and background colour (24-bit colour values).
    void Colour(COLOUR fore, COLOUR back);
    void Fore(COLOUR fore) { fore_ = fore; }
    COLOUR Fore() const { return fore_; }
    void Back(COLOUR back) { back_ = back; }
    COLOUR Back() const { return back_; }
    // Transparent text leaves the background under it; opaque text fills its
    // cell with the background colour first.
    void Transparent(bool transparent) { transparent_ = transparent; }
    bool Transparent() const { return transparent_; }
    void Underline(bool underline) { underline_ = underline; }
    bool Underline() const { return underline_; }
    // The code page bytes of 0x80 and above are drawn in (0: none; see GdcCodePage.h).
    virtual void CodePage(int index) { codePage_ = index; }
    int CodePage() const { return codePage_; }
    // Pixels between tab stops; tabs advance to the next stop.
    void TabSize(int pixels) { tabSize_ = pixels > 0 ? pixels : 1; }
    int TabSize() const { return tabSize_; }

protected:
    GdcFont() = default;
    virtual ~GdcFont() = default;
    GdcFont(const GdcFont &) = default;
    GdcFont &operator=(const GdcFont &) = default;

private:
    COLOUR fore_ = 0;
    COLOUR back_ = 0xFFFFFF;
    bool transparent_ = false;
    bool underline_ = false;
    int codePage_ = 0;
    int tabSize_ = 32;
};
