// Raw pixel values of the surface depths: how they sit in memory and how they
// convert to and from a 32-bit colour value. Shared by the surface, its row
// converter and CBit, so that all of them agree.
#pragma once

#include <cstdint>

#include "zul/core/GColour.h"

namespace GPixelFormat {

constexpr int BytesPerPixel(int bits)
{
    switch (bits)
    {
        case 8: return 1;
        case 15:
        case 16: return 2;
        case 24: return 3;
        case 32: return 4;
        default: return 0;
    }
}

constexpr bool IsDepth(int bits) { return BytesPerPixel(bits) != 0; }

// 5- and 6-bit channels widen so that the largest value becomes 255.
constexpr int Widen5(int v) { return (v << 3) | (v >> 2); }
constexpr int Widen6(int v) { return (v << 2) | (v >> 4); }
constexpr COLOUR Opaque = 0xff000000u;

template <int Bits> struct Format;

template <> struct Format<8>
{
    static constexpr int Bytes = 1;
    static COLOUR Read(const std::uint8_t *p) { return p[0]; }
    static void Write(std::uint8_t *p, COLOUR raw) { p[0] = std::uint8_t(raw); }
    static COLOUR ToColour32(COLOUR raw)
    {
        int g = int(raw & 0xff);
        return Rgb24(g, g, g) | Opaque;
    }
    static COLOUR FromColour32(COLOUR c) { return COLOUR(GreyLevel(c)); }
};

// 15 and 16 bits are stored little-endian whatever the host.
template <> struct Format<16>
{
    static constexpr int Bytes = 2;
    static COLOUR Read(const std::uint8_t *p) { return COLOUR(p[0]) | COLOUR(p[1]) << 8; }
    static void Write(std::uint8_t *p, COLOUR raw)
    {
        p[0] = std::uint8_t(raw);
        p[1] = std::uint8_t(raw >> 8);
    }
    static COLOUR ToColour32(COLOUR raw)
    {
        return Rgb24(Widen5((raw >> 11) & 0x1f), Widen6((raw >> 5) & 0x3f), Widen5(raw & 0x1f)) | Opaque;
    }
    static COLOUR FromColour32(COLOUR c)
    {
        return COLOUR(R24(c) >> 3) << 11 | COLOUR(G24(c) >> 2) << 5 | COLOUR(B24(c) >> 3);
    }
};

template <> struct Format<15> : Format<16>
{
    static COLOUR ToColour32(COLOUR raw)
    {
        return Rgb24(Widen5((raw >> 10) & 0x1f), Widen5((raw >> 5) & 0x1f), Widen5(raw & 0x1f)) | Opaque;
    }
    static COLOUR FromColour32(COLOUR c)
    {
        return COLOUR(R24(c) >> 3) << 10 | COLOUR(G24(c) >> 3) << 5 | COLOUR(B24(c) >> 3);
    }
};

// 24 and 32 bits sit in memory as blue, green, red (, alpha).
template <> struct Format<24>
{
    static constexpr int Bytes = 3;
    static COLOUR Read(const std::uint8_t *p) { return Rgb24(p[2], p[1], p[0]); }
    static void Write(std::uint8_t *p, COLOUR raw)
    {
        p[0] = std::uint8_t(B24(raw));
        p[1] = std::uint8_t(G24(raw));
        p[2] = std::uint8_t(R24(raw));
    }
    static COLOUR ToColour32(COLOUR raw) { return (raw & 0xffffff) | Opaque; }
    static COLOUR FromColour32(COLOUR c) { return c & 0xffffff; }
};

template <> struct Format<32>
{
    static constexpr int Bytes = 4;
    static COLOUR Read(const std::uint8_t *p) { return Format<24>::Read(p) | COLOUR(p[3]) << 24; }
    static void Write(std::uint8_t *p, COLOUR raw)
    {
        Format<24>::Write(p, raw);
        p[3] = std::uint8_t(raw >> 24);
    }
    static COLOUR ToColour32(COLOUR raw) { return raw; }
    static COLOUR FromColour32(COLOUR c) { return c; }
};

// Calls f(Format<bits>{}) for a surface depth; false for any other depth.
template <typename F> bool WithFormat(int bits, F &&f)
{
    switch (bits)
    {
        case 8: f(Format<8>{}); return true;
        case 15: f(Format<15>{}); return true;
        case 16: f(Format<16>{}); return true;
        case 24: f(Format<24>{}); return true;
        case 32: f(Format<32>{}); return true;
        default: return false;
    }
}

}  // namespace GPixelFormat
