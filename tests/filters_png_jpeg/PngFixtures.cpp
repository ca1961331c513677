/*
 * Makes PNG files in memory and decodes them again, so that tests have input and reference pixels
 * to compare with. One route goes through libpng: MakeSamples and MakePalette supply data,
 * WriteWithLibpng encodes it and DecodeWithLibpng returns rows in the layout set by SetTransforms.
 * The other builds files by hand from IhdrData, Zlib and AppendChunk, usually through BuildPng,
 * and checks nothing, so it can produce malformed files whose chunk CRCs still match. No state is
 * shared between calls; the libpng callbacks reach their buffers through the pointers registered
 * with libpng.
 */
#include "filters_png_jpeg/PngFixtures.h"

#include <csetjmp>
#include <cstring>
#include <random>

#include <png.h>
#include <zlib.h>

namespace {

// Samples per pixel as stored in the file. Grey and palette images fall to the default of 1.
int Channels(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

std::size_t StoredRowBytes(const PngImageSpec &spec)
{
    // Rounds up to whole bytes, since a row starts on a byte boundary: 3 pixels of 4 bits are 12
    // bits, and (12 + 7) / 8 gives 2 bytes. The filter byte is not counted.
    return (std::size_t(spec.width) * spec.depth * Channels(spec.colourType) + 7) / 8;
}

// Packs samples from the high bits down: index 1 at depth 2 starts at bit 2, so value 2 is shifted
// by 4 and gives 0x20. The row must start zeroed because bits are only ORed in, and value must fit
// in depth bits or it spills into its neighbours.
void PutBits(std::vector<std::uint8_t> &row, std::size_t index, int depth, unsigned value)
{
    const std::size_t bit = index * depth;
    row[bit / 8] |= std::uint8_t(value << (8 - depth - bit % 8));
}

void AppendOutput(png_structp png, png_bytep data, png_size_t size)
{
    auto *out = static_cast<std::vector<std::uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// Must be passed even though it does nothing: given a null flush function, libpng would use its
// default, which treats the I/O pointer as a FILE.
void NoFlush(png_structp) {}

// Read position in a file that it does not own; the vector must outlive the decoding.
struct MemoryInput
{
    const std::vector<std::uint8_t> *file;
    std::size_t position;
};

void ReadInput(png_structp png, png_bytep data, png_size_t size)
{
    auto *in = static_cast<MemoryInput *>(png_get_io_ptr(png));
    // libpng expects exactly size bytes or an error. png_error does not return, so the copy below
    // stays within the file.
    if (in->position + size > in->file->size())
        png_error(png, "read past the end");
    std::memcpy(data, in->file->data() + in->position, size);
    in->position += size;
}

void KeepError(png_structp png, png_const_charp message)
{
    auto *reference = static_cast<PngReference *>(png_get_error_ptr(png));
    // The message is copied before the jump, which lands at the setjmp in DecodeWithLibpng. An
    // error handler must not return to libpng.
    reference->error = message;
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Brings each colour type to the layout of the reference rows: one byte per grey pixel or palette
// index, BGR for RGB, and BGRA for both types with alpha. It must run after the header is read and
// before png_read_update_info.
void SetTransforms(png_structp png, const PngReference &ref)
{
    if (ref.colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_packing(png);
    if (ref.colourType == PNG_COLOR_TYPE_GRAY && ref.depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Keeps the high byte and drops the low one, without rounding: 0x12ff becomes 0x12.
    if (ref.depth == 16)
        png_set_strip_16(png);
    if (ref.colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // The test also holds for palette images (3 & 2), but libpng swaps only RGB and RGBA pixels,
    // so indices are unchanged.
    if (ref.colourType & (PNG_COLOR_MASK_COLOR | PNG_COLOR_MASK_ALPHA))
        png_set_bgr(png);
    png_set_interlace_handling(png);
}

} // namespace

// Returns rows packed as PNG stores them, without filter bytes, ready for WriteWithLibpng with the
// same spec. The same seed and spec give the same samples.
std::vector<std::uint8_t> MakeSamples(const PngImageSpec &spec, unsigned seed)
{
    std::mt19937 random(seed);
    const int channels = Channels(spec.colourType);
    const std::size_t rowBytes = StoredRowBytes(spec);
    std::vector<std::uint8_t> samples;
    for (int y = 0; y < spec.height; ++y) {
        std::vector<std::uint8_t> row(rowBytes);
        for (int x = 0; x < spec.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // A slope that wraps at 256: with width 10, x = 5, y = 2 and c = 1 give 127 + 6 +
                // 60 = 193.
                unsigned base = unsigned(x * 255 / spec.width + y * 3 + c * 60) & 255;
                if (random() % 5 == 0)
                    base = random() & 255;  // noise, so that no single filter suits every row
                const std::size_t index = std::size_t(x) * channels + c;
                // The remainder keeps every index inside the palette, so paletteSize must not be
                // 0. Lower depths keep the top bits instead: 193 at depth 2 becomes 3.
                if (spec.colourType == PNG_COLOR_TYPE_PALETTE)
                    PutBits(row, index, spec.depth, base % unsigned(spec.paletteSize));
                else if (spec.depth < 8)
                    PutBits(row, index, spec.depth, base >> (8 - spec.depth));
                else if (spec.depth == 8)
                    row[index] = std::uint8_t(base);
                else {
                    // PNG stores 16-bit samples high byte first. The random low byte makes
                    // rounding and truncation give different results.
                    row[2 * index] = std::uint8_t(base);
                    row[2 * index + 1] = std::uint8_t(random());
                }
            }
        }
        samples.insert(samples.end(), row.begin(), row.end());
    }
    return samples;
}

// Green falls by one per entry, so up to 256 entries all differ. Entry 7 is 3 (259 mod 256), 248,
// 82.
std::vector<std::uint8_t> MakePalette(int entries)
{
    std::vector<std::uint8_t> rgb;
    for (int i = 0; i < entries; ++i) {
        rgb.push_back(std::uint8_t(i * 37));
        rgb.push_back(std::uint8_t(255 - i));
        rgb.push_back(std::uint8_t(i * 11 + 5));
    }
    return rgb;
}

// Returns an empty vector if libpng reports an error. The samples must hold height rows of
// StoredRowBytes each, since the row pointers point straight into them.
std::vector<std::uint8_t> WriteWithLibpng(const PngImageSpec &spec, const std::vector<std::uint8_t> &samples,
                                          const std::vector<std::uint8_t> &palette)
{
    std::vector<std::uint8_t> out;
    std::vector<png_bytep> rows;
    for (int y = 0; y < spec.height; ++y)
        rows.push_back(const_cast<png_bytep>(samples.data() + y * StoredRowBytes(spec)));
    std::vector<png_color> colours;
    for (std::size_t i = 0; i + 2 < palette.size(); i += 3)
        colours.push_back(png_color{palette[i], palette[i + 1], palette[i + 2]});

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // The vectors are all created above this point, so a jump back here skips none of their
    // destructors.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendOutput, NoFlush);
    png_set_IHDR(png, info, png_uint_32(spec.width), png_uint_32(spec.height), spec.depth, spec.colourType,
                 spec.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!colours.empty())
        png_set_PLTE(png, info, colours.data(), int(colours.size()));
    // A negative value leaves the choice of filters to libpng.
    if (spec.filters >= 0)
        png_set_filter(png, PNG_FILTER_TYPE_BASE, spec.filters);
    // libpng writes an IDAT whenever this buffer is full, so a small idatSize splits the image
    // data over many chunks.
    png_set_compression_buffer_size(png, png_size_t(spec.idatSize));
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// On failure the result has the message in error and no rows, though header fields read before the
// error remain.
PngReference DecodeWithLibpng(const std::vector<std::uint8_t> &file)
{
    PngReference ref;
    MemoryInput input{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ref, KeepError, IgnoreWarning);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> pointers;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        ref.rows.clear();
        return ref;
    }
    png_set_read_fn(png, &input, ReadInput);
    png_read_info(png, info);
    ref.width = int(png_get_image_width(png, info));
    ref.height = int(png_get_image_height(png, info));
    ref.colourType = png_get_color_type(png, info);
    ref.depth = png_get_bit_depth(png, info);
    ref.interlace = png_get_interlace_type(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count))
        for (int i = 0; i < count; ++i)
            ref.palette.insert(ref.palette.end(), {colours[i].red, colours[i].green, colours[i].blue});
    SetTransforms(png, ref);
    // Makes png_get_rowbytes report the size after the transforms: a 10-pixel RGBA row of 16-bit
    // samples goes from 80 bytes to 40. Without it the rows would be allocated at the wrong size.
    png_read_update_info(png, info);
    ref.rows.assign(std::size_t(ref.height), std::vector<std::uint8_t>(png_get_rowbytes(png, info)));
    for (auto &row : ref.rows)
        pointers.push_back(row.data());
    png_read_image(png, pointers.data());
    // Reads on to IEND, so an error behind the pixels also makes the whole decoding fail.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return ref;
}

// Adds length, type, data and CRC, 12 bytes more than the data. The type must have at least four
// characters; neither it nor the chunk order is checked.
void AppendChunk(std::vector<std::uint8_t> &file, const char *type, const std::vector<std::uint8_t> &data)
{
    auto put32 = [&file](std::uint32_t v) {
        file.insert(file.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
    };
    put32(std::uint32_t(data.size()));
    // An index rather than a pointer, because the inserts below may move the buffer. The CRC
    // covers the type and data but not the length.
    const std::size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    put32(std::uint32_t(crc32(0, file.data() + start, uInt(file.size() - start))));
}

std::vector<std::uint8_t> IhdrData(int width, int height, int depth, int colourType, int interlace)
{
    std::vector<std::uint8_t> d;
    // Values go through unsigned, big-endian, so a width of -5 is written as ff ff ff fb.
    for (std::uint32_t v : {std::uint32_t(width), std::uint32_t(height)})
        d.insert(d.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
    d.insert(d.end(), {std::uint8_t(depth), std::uint8_t(colourType), 0, 0, std::uint8_t(interlace)});
    return d;
}

std::vector<std::uint8_t> Zlib(const std::vector<std::uint8_t> &raw)
{
    // The bound is large enough for any result, and compress2 then replaces size with the length
    // actually used.
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<std::uint8_t> out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9);
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> PngSignature()
{
    return {137, 80, 78, 71, 13, 10, 26, 10};
}

std::vector<std::uint8_t> BuildPng(const std::vector<std::uint8_t> &ihdr, const std::vector<std::uint8_t> &stream,
                                   const std::vector<std::uint8_t> &palette, std::size_t idatPiece)
{
    std::vector<std::uint8_t> file = PngSignature();
    AppendChunk(file, "IHDR", ihdr);
    if (!palette.empty())
        AppendChunk(file, "PLTE", palette);
    // Cuts the stream without regard to its contents: 25 bytes in pieces of 10 give chunks of 10,
    // 10 and 5. An empty stream gives no IDAT, and idatPiece must be above 0 or the loop would not
    // advance.
    for (std::size_t i = 0; i < stream.size(); i += idatPiece) {
        const std::size_t end = std::min(stream.size(), i + idatPiece);
        AppendChunk(file, "IDAT", std::vector<std::uint8_t>(stream.begin() + std::ptrdiff_t(i),
                                                            stream.begin() + std::ptrdiff_t(end)));
    }
    AppendChunk(file, "IEND", {});
    return file;
}

std::vector<PngChunk> ListChunks(const std::vector<std::uint8_t> &file)
{
    std::vector<PngChunk> chunks;
    // Starts behind the signature, which is not checked. A chunk that claims more data than the
    // file holds is still listed, and then ends the loop.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        PngChunk chunk;
        chunk.offset = at;
        chunk.length = std::uint32_t(file[at]) << 24 | std::uint32_t(file[at + 1]) << 16 |
                       std::uint32_t(file[at + 2]) << 8 | file[at + 3];
        chunk.type.assign(reinterpret_cast<const char *>(file.data() + at + 4), 4);
        chunks.push_back(chunk);
        at += 12 + std::size_t(chunk.length);
    }
    return chunks;
}

// Copies only the visible pixels of a row, so any padding behind them stays out of comparisons.
// Depths must be whole bytes; below 8 bits the result would be empty.
std::vector<std::uint8_t> SurfaceRow(GSurface &surface, int y)
{
    const std::uint8_t *p = surface[y];
    return std::vector<std::uint8_t>(p, p + std::size_t(surface.X()) * (surface.GetBits() / 8));
}
