// Pixels for the decoder benchmarks: photo-like and screenshot-like content,
// red, green, blue, rows from the top.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

// Smooth light with a little sensor noise, as in a photograph.
inline std::vector<std::uint8_t> PhotoPixels(int width, int height)
{
    std::mt19937 random(1);
    std::vector<std::uint8_t> rgb(std::size_t(width) * std::size_t(height) * 3);
    std::vector<double> across(std::size_t(width) * 3);
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            across[std::size_t(x) * 3 + std::size_t(c)] = std::sin(x * 0.004 + c);
    std::size_t i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                const double light = 128 + 60 * across[std::size_t(x) * 3 + std::size_t(c)] * std::cos(y * 0.003 - c) +
                                     40 * std::sin((x + y) * 0.02 + c * 2);
                rgb[i++] = std::uint8_t(std::clamp(light + int(random() % 7) - 3, 0.0, 255.0));
            }
    return rgb;
}

// Palette indices: flat windows, title bars and lines of glyph-like marks
// over a few colours.
inline std::vector<std::uint8_t> ScreenIndices(int width, int height)
{
    std::mt19937 random(2);
    std::vector<std::uint8_t> index(std::size_t(width) * std::size_t(height), 1);
    for (int window = 0; window < 12; ++window) {
        const int x0 = int(random() % unsigned(width - 400)), y0 = int(random() % unsigned(height - 300));
        const int w = 200 + int(random() % 200), h = 150 + int(random() % 150);
        const std::uint8_t face = std::uint8_t(2 + random() % 10);
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                std::uint8_t v = y < y0 + 20 ? 12 : face;
                if (y > y0 + 30 && (y - y0) % 16 < 10 && random() % 3 == 0)
                    v = 0;  // text
                index[std::size_t(y) * std::size_t(width) + std::size_t(x)] = v;
            }
    }
    return index;
}

// The palette the screenshot's indices stand for.
inline std::vector<std::uint8_t> ScreenPalette()
{
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < 256; ++i)
        rgb.insert(rgb.end(), {std::uint8_t(i * 7), std::uint8_t(i * 13), std::uint8_t(255 - i)});
    return rgb;
}

inline std::vector<std::uint8_t> ScreenPixels(int width, int height)
{
    const std::vector<std::uint8_t> index = ScreenIndices(width, height), palette = ScreenPalette();
    std::vector<std::uint8_t> rgb(index.size() * 3);
    for (std::size_t i = 0; i < index.size(); ++i)
        std::copy_n(palette.begin() + 3 * index[i], 3, rgb.begin() + std::ptrdiff_t(3 * i));
    return rgb;
}
