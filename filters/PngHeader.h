// The PNG image header (IHDR) and the row geometry that follows from it.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t PNG_CHUNK_IHDR = 0x49484452;
inline constexpr std::uint32_t PNG_CHUNK_PLTE = 0x504C5445;
inline constexpr std::uint32_t PNG_CHUNK_IDAT = 0x49444154;
inline constexpr std::uint32_t PNG_CHUNK_IEND = 0x49454E44;
inline constexpr std::uint32_t PNG_CHUNK_TEXT = 0x74455874;  // tEXt
inline constexpr char PNG_SIGNATURE[] = "\x89PNG\r\n\x1a\n";
inline constexpr int PNG_SIGNATURE_SIZE = 8;
inline constexpr int PNG_HEADER_SIZE = 13;

// PNG numbers are big-endian.
inline std::uint32_t PngGet32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

inline void PngPut32(std::uint8_t *p, std::uint32_t value)
{
    p[0] = std::uint8_t(value >> 24);
    p[1] = std::uint8_t(value >> 16);
    p[2] = std::uint8_t(value >> 8);
    p[3] = std::uint8_t(value);
}

inline constexpr int PNG_GREY = 0;
inline constexpr int PNG_RGB = 2;
inline constexpr int PNG_PALETTE = 3;
inline constexpr int PNG_GREY_ALPHA = 4;
inline constexpr int PNG_RGB_ALPHA = 6;

// One sub-image of the stored rows: the whole image, or one Adam7 pass.
struct PngPass
{
    int x0 = 0, y0 = 0;  // first pixel of the pass in the image
    int dx = 1, dy = 1;  // pixel steps within the pass
    int width = 0, height = 0;
    bool Empty() const { return width == 0 || height == 0; }
};

struct PngHeader
{
    std::uint8_t bytes[PNG_HEADER_SIZE] = {};  // as stored
    int width = 0;
    int height = 0;
    std::uint8_t depth = 0;
    std::uint8_t colourType = 0;
    std::uint8_t compression = 0;
    std::uint8_t filter = 0;
    std::uint8_t interlace = 0;

    // Decodes bytes; false when the values do not form a valid PNG header.
    bool Decode();
    // Encodes the decoded values into bytes.
    void Encode();

    int Channels() const;
    int PixelBits() const { return depth * Channels(); }
    // Bytes a pixel spans for the row filters (at least 1).
    int FilterBpp() const { return PixelBits() < 8 ? 1 : PixelBits() / 8; }
    std::int64_t RowBytes(int pixels) const { return (std::int64_t(pixels) * PixelBits() + 7) / 8; }
    // Depth of the surface the image is read into.
    int SurfaceBits() const;

    int Passes() const { return interlace ? 7 : 1; }
    PngPass Pass(int index) const;
    // All stored bytes of the image, filter type bytes included.
    std::int64_t RawSize() const;
};
