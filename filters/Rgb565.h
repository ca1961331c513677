// Widening 5-6-5 pixels for the writers of formats that store 8-bit RGB.
#pragma once

#include <cstdint>
#include <cstring>

// Red, green, blue from width 16-bit pixels; each field is shifted to the top
// of its byte and its low bits stay 0.
inline void Rgb565ToRgb(const std::uint8_t *src, int width, std::uint8_t *rgb)
{
    for (int x = 0; x < width; ++x, rgb += 3) {
        std::uint16_t value;
        std::memcpy(&value, src + 2 * x, 2);
        rgb[0] = std::uint8_t((value >> 11) << 3);
        rgb[1] = std::uint8_t((value >> 5) << 2);
        rgb[2] = std::uint8_t(value << 3);
    }
}
