// Colour values and the conversion between pixel depths.
#pragma once

#include <cstdint>

// A 24-bit colour value: red in the low byte, then green, then blue.
// A 32-bit colour value adds alpha in the high byte.
using COLOUR = std::uint32_t;
constexpr COLOUR Rgb24(int r, int g, int b) { return COLOUR(r & 0xff) | COLOUR(g & 0xff) << 8 | COLOUR(b & 0xff) << 16; }
constexpr int R24(COLOUR c) { return c & 0xff; }
constexpr int G24(COLOUR c) { return (c >> 8) & 0xff; }
constexpr int B24(COLOUR c) { return (c >> 16) & 0xff; }

// The grey level (0..255) a colour turns into on an 8-bit surface without a
// palette; white stays 255 and black 0.
constexpr int GreyLevel(COLOUR c)
{
    return (R24(c) * 77 + G24(c) * 150 + B24(c) * 29 + 128) >> 8;
}

// Converts a colour of depth fromBits (24: a 24-bit colour value; 32: that
// plus alpha in the high byte; 16: 5-6-5; 15: 5-5-5; 8: a grey level) to a
// raw value of depth bits. Without a palette, 8 bits means a grey level; a
// colour without alpha becomes opaque at 32 bits. Unknown depths give 0.
//
// Raw values: 8 bits an index; 15/16 bits the packed value with red in the
// high bits; 24 bits a 24-bit colour value; 32 bits a 32-bit colour value.
COLOUR CBit(int bits, COLOUR colour, int fromBits = 24);
