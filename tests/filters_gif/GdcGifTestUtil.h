// Reading and writing files through GdcGif, and comparing its surfaces with
// images decoded elsewhere.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/GdcGif.h"
#include "filters_gif/GifLib.h"

inline bool ReadGif(const std::string &path, GSurface &surface)
{
    GdcGif gif;
    return gif.Open(path, O_READ) && gif.ReadSurface(&surface);
}

inline bool WriteGif(const std::string &path, GSurface &surface)
{
    GdcGif gif;
    return gif.Open(path, O_WRITE) && gif.WriteSurface(&surface);
}

// An 8-bit surface holding image, with its colours as the palette.
inline void FillSurface(GSurface &surface, const IndexedImage &image, bool withPalette = true)
{
    ASSERT_TRUE(surface.Create(image.width, image.height, 8));
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.pixels.data() + std::size_t(y) * std::size_t(image.width), image.width, surface[y]);
    if (!withPalette)
        return;
    std::vector<std::uint8_t> rgb;
    for (const Rgb &c : image.colours)
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
    surface.Palette(new GdcPalette(int(image.colours.size()), rgb.data()), true);
}

// Same size and indices; the palette starts with the image's colours and
// continues in white up to 256 entries.
inline void ExpectSameImage(const GSurface &surface, const IndexedImage &image)
{
    ASSERT_EQ(surface.X(), image.width);
    ASSERT_EQ(surface.Y(), image.height);
    ASSERT_EQ(surface.GetBits(), 8);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t *row = surface[y];
        const std::uint8_t *expected = image.pixels.data() + std::size_t(y) * std::size_t(image.width);
        ASSERT_TRUE(std::equal(expected, expected + image.width, row)) << "row " << y;
    }
    const GdcPalette *palette = surface.Palette();
    ASSERT_TRUE(palette);
    ASSERT_EQ(palette->GetSize(), 256);
    for (int i = 0; i < 256; ++i) {
        const GdcRGB *entry = (*palette)[i];
        const Rgb expected = i < int(image.colours.size()) ? image.colours[std::size_t(i)] : Rgb{255, 255, 255};
        ASSERT_EQ((Rgb{entry->r, entry->g, entry->b}), expected) << "palette entry " << i;
    }
}
