// Helpers shared by the TIFF, PCX and TGA tests: scratch files, reading
// through a filter, and ImageMagick as an independent reader and writer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "zul/core/GFilter.h"

using Bytes = std::vector<std::uint8_t>;

// A path in a scratch folder of this test program; name must be unique per test.
std::string ScratchPath(const std::string &name);
void WriteFile(const std::string &path, const Bytes &bytes);
Bytes ReadFileBytes(const std::string &path);

// Opens path with filter and reads it; the surface is returned even when
// ReadSurface fails, and ok tells the result.
std::unique_ptr<GMemDC> ReadWith(GFilter &filter, const std::string &path, bool &ok);
// Writes bytes to the scratch file name, then reads it as ReadWith does.
std::unique_ptr<GMemDC> ReadBytes(GFilter &filter, const std::string &name, const Bytes &bytes, bool &ok);

// Red, green, blue bytes of every pixel, rows from the top.
struct RgbImage
{
    int width = 0;
    int height = 0;
    Bytes rgb;
};

RgbImage SurfaceRgb(const GSurface &surface);
// Ramps of red and green over a pattern in blue, for files other writers make.
RgbImage TestRgbImage(int width, int height);
bool WritePpm(const std::string &path, const RgbImage &image);
bool ReadPpm(const std::string &path, RgbImage &image);

// The real ImageMagick (not a stand-in script).
bool HaveImageMagick();
// Runs ImageMagick's convert with the arguments, without a shell; true when it exits with 0.
bool Convert(const std::vector<std::string> &arguments);
// The image as ImageMagick decodes it.
bool DecodeWithImageMagick(const std::string &path, RgbImage &image);
