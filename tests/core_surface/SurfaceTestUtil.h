// Small helpers shared by the surface tests.
#pragma once

#include <string>

#include "zul/core/GSurface.h"

// The surface as rows of '#' (pixel equal to on) and '.' (anything else).
inline std::string Picture(const GSurface &s, COLOUR on)
{
    std::string text;
    for (int y = 0; y < s.Y(); y++)
    {
        for (int x = 0; x < s.X(); x++)
            text += s.Get(x, y) == on ? '#' : '.';
        text += '\n';
    }
    return text;
}
