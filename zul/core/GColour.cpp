/*
 * Converts a colour between depths by way of a 32-bit value, so each format needs only two
 * conversions.
 */
#include "zul/core/GColour.h"

#include "zul/core/GPixelFormat.h"

COLOUR CBit(int bits, COLOUR colour, int fromBits)
{
    using namespace GPixelFormat;
    COLOUR colour32 = 0;
    if (!WithFormat(fromBits, [&](auto from) { colour32 = from.ToColour32(colour); }))
        return 0;
    COLOUR raw = 0;
    WithFormat(bits, [&](auto to) { raw = to.FromColour32(colour32); });
    return raw;
}
