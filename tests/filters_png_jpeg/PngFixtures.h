// PNG files made and decoded by libpng, the independent reference, and a
// builder of hand-made files for cases libpng's writer will not produce.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zul/core/GSurface.h"

struct PngImageSpec
{
    int width = 37;
    int height = 23;
    int colourType = 2;
    int depth = 8;
    bool interlace = false;
    int filters = -1;       // a PNG_FILTER_* mask for libpng; -1: libpng's adaptive choice
    int paletteSize = 0;    // palette images
    int idatSize = 8192;    // largest IDAT chunk libpng writes
};

// Stored rows (packed samples, 16-bit big-endian) of photo-like content with
// noise, so that an adaptive encoder uses every filter type.
std::vector<std::uint8_t> MakeSamples(const PngImageSpec &spec, unsigned seed = 1);
std::vector<std::uint8_t> MakePalette(int entries);  // red, green, blue triples

// A PNG file written by libpng.
std::vector<std::uint8_t> WriteWithLibpng(const PngImageSpec &spec, const std::vector<std::uint8_t> &samples,
                                          const std::vector<std::uint8_t> &palette = {});

// libpng's decoding of a file into the layout our surfaces use: one index or
// grey level a byte, blue-green-red(-alpha), 16-bit samples cut to their high
// byte, grey with alpha expanded to four bytes. Empty when libpng fails.
struct PngReference
{
    int width = 0, height = 0, colourType = 0, depth = 0, interlace = 0;
    std::vector<std::vector<std::uint8_t>> rows;
    std::vector<std::uint8_t> palette;  // triples
    std::string error;
};
PngReference DecodeWithLibpng(const std::vector<std::uint8_t> &file);

// Hand-made files: chunks with correct CRCs around a zlib stream of rows.
void AppendChunk(std::vector<std::uint8_t> &file, const char *type, const std::vector<std::uint8_t> &data);
std::vector<std::uint8_t> IhdrData(int width, int height, int depth, int colourType, int interlace = 0);
std::vector<std::uint8_t> Zlib(const std::vector<std::uint8_t> &raw);
std::vector<std::uint8_t> PngSignature();
// Signature, IHDR, optional PLTE, the stream in IDAT pieces of idatPiece bytes, IEND.
std::vector<std::uint8_t> BuildPng(const std::vector<std::uint8_t> &ihdr, const std::vector<std::uint8_t> &stream,
                                   const std::vector<std::uint8_t> &palette = {}, std::size_t idatPiece = 1 << 20);

struct PngChunk
{
    std::string type;
    std::size_t offset = 0;  // of the length field
    std::uint32_t length = 0;
};
std::vector<PngChunk> ListChunks(const std::vector<std::uint8_t> &file);

// The surface's pixel bytes of row y, X() * GetBits() / 8 of them.
std::vector<std::uint8_t> SurfaceRow(GSurface &surface, int y);
