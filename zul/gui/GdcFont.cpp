/*
 * Sets a font's text and background colours in one call.
 */
#include "zul/gui/GdcFont.h"

void GdcFont::Colour(COLOUR fore, COLOUR back)
{
    fore_ = fore;
    back_ = back;
}
