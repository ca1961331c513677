// JPEG files made and decoded by libjpeg-turbo directly, the reference for
// GdcJpeg.
#pragma once

#include <cstdint>
#include <vector>

#include <cstdio>

#include <jpeglib.h>

struct JpegSpec
{
    int width = 61;
    int height = 37;
    J_COLOR_SPACE input = JCS_RGB;     // of the pixels handed over
    J_COLOR_SPACE stored = JCS_YCbCr;  // in the file
    bool adobeMarker = false;          // for CMYK and YCCK files
    bool progressive = false;
    bool fullChroma = false;           // 4:4:4 rather than libjpeg's default 4:2:0
    int quality = 90;
};

int Components(J_COLOR_SPACE space);
// Interleaved pixels of spec.input, width x height.
std::vector<std::uint8_t> CompressWithLibjpeg(const JpegSpec &spec, const std::vector<std::uint8_t> &pixels);

struct JpegReference
{
    int width = 0, height = 0, components = 0;
    J_COLOR_SPACE stored = JCS_UNKNOWN;
    bool sawAdobe = false;
    std::vector<std::uint8_t> pixels;  // interleaved, libjpeg's default output
    bool ok = false;
};
JpegReference DecompressWithLibjpeg(const std::vector<std::uint8_t> &file);

// Smooth content with some edges, interleaved with components samples a pixel.
std::vector<std::uint8_t> SmoothPixels(int width, int height, int components);
