// The independent side of the GIF tests: files written by giflib's encoder
// and files decoded by giflib's decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb
{
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb &) const = default;
};

// An image: one palette index per pixel, rows top to bottom.
struct IndexedImage
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::vector<Rgb> colours;  // the colour table in force for the image
};

// What giflib writes: the first frame is image, with the given table.
struct GiflibFile
{
    IndexedImage image;
    bool globalTable = true;    // image.colours as the global table
    bool localTable = false;    // image.colours as the image's local table
    std::vector<Rgb> otherGlobal;  // global table when it differs from the local one
    bool interlaced = false;
    bool extensions = false;  // a comment, a graphic control and an application block first
    int moreFrames = 0;       // further frames after the first, of other content
    bool gif89 = true;
};

// Writes spec with giflib's encoder; false when giflib fails.
bool WriteWithGiflib(const std::string &path, const GiflibFile &spec);

// Decodes the first image with giflib's DGifSlurp; false when it refuses the file.
bool ReadWithGiflib(const std::string &path, IndexedImage &image);

// A colour table of 2^bits entries, distinct for every seed.
std::vector<Rgb> MakeColours(int bits, int seed);

// Pixels below 2^bits: noise, runs and repeated stretches mixed, so that
// the LZW coders meet short and long strings and full tables.
IndexedImage MakeImage(int width, int height, int bits, int seed);
