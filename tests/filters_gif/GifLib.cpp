/*
 * Produces reproducible test images and passes them through giflib in both directions, so that
 * GdcGif can be compared with an independent coder. MakeImage derives pixels and colours from a
 * seed, WriteWithGiflib encodes them, and ReadWithGiflib decodes the first frame of a file.
 * Writing follows the order of the format: version, screen with global table, extensions, then the
 * frames. A failed step skips the later ones, but the giflib handle is still closed.
 */
#include "filters_gif/GifLib.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>

namespace {

struct MapDeleter
{
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};
using Map = std::unique_ptr<ColorMapObject, MapDeleter>;

Map MakeMap(const std::vector<Rgb> &colours)
{
    std::vector<GifColorType> entries;
    for (const Rgb &c : colours)
        entries.push_back({c.r, c.g, c.b});
    // giflib copies the entries, so the local vector may go. It returns null for a count that is
    // not a power of two, which the 2^bits tables of MakeColours satisfy.
    return Map(GifMakeMapObject(int(entries.size()), entries.data()));
}

int TableBits(const std::vector<Rgb> &colours)
{
    int bits = 1;
    // Finds the smallest width whose table holds all the colours, at least 1: 5 colours need 3
    // bits, since 4 is too few and 8 is enough.
    while ((1u << bits) < colours.size())
        ++bits;
    return bits;
}

bool PutExtensions(GifFileType *gif)
{
    const GifByteType control[4] = {0x01, 0x0a, 0x00, 0x03};  // transparent index 3
    const GifByteType loop[3] = {0x01, 0x00, 0x00};
    // The comment and control blocks are complete in one call, but the application block is made
    // of several sub-blocks and has to be opened and closed around them.
    return EGifPutComment(gif, "written by giflib for the tests") == GIF_OK &&
           EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK &&
           EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK &&
           EGifPutExtensionBlock(gif, 3, loop) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

// Rows in the order the file stores them: for an interlaced image the four
// passes one after the other.
std::vector<int> RowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    // A height of 5 gives 0, then 4, then 2, then 1 and 3. A pass that starts beyond the last row
    // adds nothing, so a height of 1 gives row 0 only.
    const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        for (int y = start[pass]; y < height; y += step[pass])
            rows.push_back(y);
    }
    return rows;
}

bool PutImage(GifFileType *gif, const IndexedImage &image, bool interlaced, const ColorMapObject *local)
{
    // A null local map writes no local table, and the frame then uses the global one.
    if (EGifPutImageDesc(gif, 0, 0, image.width, image.height, interlaced, local) != GIF_OK)
        return false;
    std::vector<GifPixelType> line(std::size_t(image.width));
    for (int y : RowOrder(image.height, interlaced)) {
        // giflib takes a writable line and may mask the pixels in place, so it gets a copy and the
        // caller's image stays intact. It does not reorder rows either, hence RowOrder.
        std::memcpy(line.data(), image.pixels.data() + std::size_t(y) * std::size_t(image.width), line.size());
        if (EGifPutLine(gif, line.data(), image.width) != GIF_OK)
            return false;
    }
    return true;
}

}  // namespace

bool WriteWithGiflib(const std::string &path, const GiflibFile &spec)
{
    int error = 0;
    GifFileType *gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif)
        return false;
    // The version is part of the signature that EGifPutScreenDesc writes, so it has to be set
    // before that call.
    EGifSetGifVersion(gif, spec.gif89);
    const IndexedImage &image = spec.image;
    Map global, local;
    // With otherGlobal set, the global colours differ from the local ones, so a reader that
    // ignores the local table gets visibly wrong colours.
    if (spec.globalTable)
        global = MakeMap(spec.otherGlobal.empty() ? image.colours : spec.otherGlobal);
    if (spec.localTable)
        local = MakeMap(image.colours);
    bool ok = EGifPutScreenDesc(gif, image.width, image.height, TableBits(image.colours), 0, global.get()) ==
              GIF_OK;
    ok = ok && (!spec.extensions || PutExtensions(gif));
    ok = ok && PutImage(gif, image, spec.interlaced, local.get());
    for (int frame = 1; ok && frame <= spec.moreFrames; ++frame) {
        IndexedImage other = image;
        // Shifting each index makes later frames differ from the first: with 16 colours and frame
        // 1, 15 becomes 0. Reading the wrong frame would therefore be noticed.
        for (std::uint8_t &p : other.pixels)
            p = std::uint8_t((p + frame) % image.colours.size());
        ok = PutImage(gif, other, false, local.get());
    }
    // The close comes first in the expression because it must run even after a failure; it also
    // flushes the file, so its result counts.
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

bool ReadWithGiflib(const std::string &path, IndexedImage &image)
{
    int error = 0;
    GifFileType *gif = DGifOpenFileName(path.c_str(), &error);
    if (!gif)
        return false;
    bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0;
    if (ok) {
        const SavedImage &first = gif->SavedImages[0];
        image.width = first.ImageDesc.Width;
        image.height = first.ImageDesc.Height;
        // The raster belongs to gif and is freed by DGifCloseFile, so it is copied out before the
        // close.
        image.pixels.assign(first.RasterBits,
                            first.RasterBits + std::size_t(image.width) * std::size_t(image.height));
        // A local table takes precedence over the global one; with neither, colours ends up empty.
        const ColorMapObject *map = first.ImageDesc.ColorMap ? first.ImageDesc.ColorMap : gif->SColorMap;
        image.colours.clear();
        for (int i = 0; map && i < map->ColorCount; ++i)
            image.colours.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    }
    DGifCloseFile(gif, &error);
    return ok;
}

std::vector<Rgb> MakeColours(int bits, int seed)
{
    std::vector<Rgb> colours;
    // The casts wrap modulo 256: for i = 100 and seed 1 the green value is -46, stored as 210.
    for (int i = 0; i < 1 << bits; ++i)
        colours.push_back({std::uint8_t(i * 7 + seed), std::uint8_t(255 - i * 3 - seed), std::uint8_t(i ^ (seed * 37))});
    return colours;
}

IndexedImage MakeImage(int width, int height, int bits, int seed)
{
    IndexedImage image;
    image.width = width;
    image.height = height;
    image.colours = MakeColours(bits, seed);
    const std::size_t count = std::size_t(width) * std::size_t(height);
    image.pixels.resize(count);
    const unsigned mask = (1u << bits) - 1;
    // The xorshift generator is written out here so that a seed gives the same pixels on every
    // platform. A state of zero would stay zero forever, so the start value must not be zero.
    std::uint32_t state = 2463534242u + std::uint32_t(seed);
    auto random = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    for (std::size_t i = 0; i < count;) {
        const std::uint32_t kind = random() % 3;
        // A stretch is 1 to 300 pixels long, cut to what is left, so the outer loop always
        // advances and never overruns.
        const std::size_t length = std::min<std::size_t>(1 + random() % 300, count - i);
        // The inner loop advances i for both loops. A run may change value once on the way: 100
        // pixels from i = 250 use i / length = 2 up to 299 and 3 after that.
        for (std::size_t k = 0; k < length; ++k, ++i) {
            if (kind == 0)
                image.pixels[i] = std::uint8_t(random() & mask);                     // noise
            else if (kind == 1)
                image.pixels[i] = std::uint8_t((seed + i / length) & mask);          // a run
            else
                image.pixels[i] = i >= 97 ? image.pixels[i - 97] : std::uint8_t(k & mask);  // a repeat
        }
    }
    return image;
}
