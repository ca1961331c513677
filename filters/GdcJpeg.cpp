#include "filters/GdcJpeg.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "filters/Rgb565.h"
#include "zul/core/FileAccess.h"

// The functions below that run between setjmp and a libjpeg call hold no
// objects with destructors: libjpeg reports errors by a non-local jump to the
// recovery point, which would skip them.

namespace {

// Huffman-coded data spends at least one bit on every 8 x 8 block of its
// largest component, so no honest file holds more than 512 pixels a byte. A
// header claiming more than twice that is refused before anything is
// allocated (a tiny file must not allocate a huge surface).
constexpr long MAX_PIXELS_PER_BYTE = 1024;

// Reading a file may take the surface's size twice over plus this much:
// libjpeg may use the surface's size plus this for its own buffers (a
// progressive file needs its coefficients for the whole image), and a file
// needing more is refused before the surface is allocated.
constexpr long MEMORY_BEYOND_SURFACE = 64L * 1024 * 1024;
// libjpeg's own stdio source reads 4 KB at a time.
constexpr std::size_t READ_BUFFER = 65536;
constexpr JDIMENSION ROWS_PER_CALL = 16;

// Every scan of a progressive file costs a pass over the image, even when
// its data is a few bytes; encoders write ten or so. A file with more scans
// than this is refused, so the time to read it stays in proportion to its
// size and its pixels.
constexpr int MAX_SCANS = 100;

// libjpeg's standard error manager with a recovery point behind it.
struct JpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf recovery;
    char message[JMSG_LENGTH_MAX];
    jpeg_progress_mgr progress;
};

// Keeps the text instead of printing it: a desktop program has no terminal.
void KeepMessage(j_common_ptr info)
{
    JpegError *error = reinterpret_cast<JpegError *>(info->err);
    error->manager.format_message(info, error->message);
}

[[noreturn]] void Recover(j_common_ptr info)
{
    info->err->output_message(info);
    std::longjmp(reinterpret_cast<JpegError *>(info->err)->recovery, 1);
}

jpeg_error_mgr *InitError(JpegError &error)
{
    jpeg_std_error(&error.manager);
    error.manager.error_exit = Recover;
    error.manager.output_message = KeepMessage;
    error.message[0] = 0;
    return &error.manager;
}

// The file's bytes for libjpeg. Unlike libjpeg's stdio source it stops
// reading once the file has ended: from then on libjpeg gets an end-of-image
// marker, and a marker whose length runs past the end is skipped at once, not
// two made-up bytes a call (a damaged 60-byte file took 28,000 reads).
struct FileSource
{
    jpeg_source_mgr manager;
    std::FILE *file;
    bool any;    // a byte was read: an empty file is an error of its own
    bool ended;
    JOCTET buffer[READ_BUFFER];
};

const JOCTET END_OF_IMAGE[2] = {0xFF, JPEG_EOI};

void GiveEndOfImage(FileSource &source)
{
    source.manager.next_input_byte = END_OF_IMAGE;
    source.manager.bytes_in_buffer = sizeof END_OF_IMAGE;
}

boolean FillBuffer(j_decompress_ptr info)
{
    FileSource &source = *reinterpret_cast<FileSource *>(info->src);
    const std::size_t got = source.ended ? 0 : std::fread(source.buffer, 1, READ_BUFFER, source.file);
    if (got > 0) {
        source.any = true;
        source.manager.next_input_byte = source.buffer;
        source.manager.bytes_in_buffer = got;
        return TRUE;
    }
    if (!source.any)
        ERREXIT(info, JERR_INPUT_EMPTY);
    if (!source.ended)
        WARNMS(info, JWRN_JPEG_EOF);
    source.ended = true;
    GiveEndOfImage(source);
    return TRUE;
}

void SkipBytes(j_decompress_ptr info, long count)
{
    FileSource &source = *reinterpret_cast<FileSource *>(info->src);
    while (count > long(source.manager.bytes_in_buffer)) {
        if (source.ended) {  // the rest lies past the end of the file
            GiveEndOfImage(source);
            return;
        }
        count -= long(source.manager.bytes_in_buffer);
        FillBuffer(info);
    }
    if (count > 0) {
        source.manager.next_input_byte += count;
        source.manager.bytes_in_buffer -= std::size_t(count);
    }
}

void NoSourceWork(j_decompress_ptr) {}

void SetSource(jpeg_decompress_struct &info, std::FILE *file)
{
    void *memory = info.mem->alloc_small(reinterpret_cast<j_common_ptr>(&info), JPOOL_PERMANENT, sizeof(FileSource));
    FileSource *source = new (memory) FileSource;
    source->manager.init_source = NoSourceWork;
    source->manager.fill_input_buffer = FillBuffer;
    source->manager.skip_input_data = SkipBytes;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = NoSourceWork;
    source->manager.bytes_in_buffer = 0;
    source->manager.next_input_byte = nullptr;
    source->file = file;
    source->any = source->ended = false;
    info.src = &source->manager;
}

long FileSize(std::FILE *file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(file);
    return std::fseek(file, 0, SEEK_SET) == 0 ? size : -1;
}

GdcPalette *GreyRamp()
{
    GdcPalette *palette = GdcPalette::New(256);
    for (int i = 0; palette && i < 256; ++i)
        *(*palette)[i] = GdcRGB{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    return palette;
}

bool IsGreyRamp(const GdcPalette *palette)
{
    for (int i = 0; palette && i < palette->GetSize(); ++i) {
        const GdcRGB *entry = (*palette)[i];
        if (entry->r != i || entry->g != i || entry->b != i)
            return false;
    }
    return true;  // no palette at all is grey as well
}

// For a caller that shows the image within fit x fit pixels: the largest of
// libjpeg's reductions 1/2, 1/4 and 1/8 that still leaves at least twice fit
// on each side, so the caller's own shrinking has pixels to choose from.
void ChooseReduction(jpeg_decompress_struct &info, int fit)
{
    if (fit <= 0)
        return;
    const JDIMENSION least = JDIMENSION(fit) * 2;
    for (unsigned denom = 8; denom >= 2; denom /= 2) {
        if (info.image_width / denom >= least && info.image_height / denom >= least) {
            info.scale_num = 1;
            info.scale_denom = denom;
            return;
        }
    }
}

// Chooses the output colour space and the surface depth for it; 0 when no
// surface depth fits (two components, or more than four).
int ChooseDepth(jpeg_decompress_struct &info)
{
    switch (info.num_components) {
    case 1:
        return 8;
    case 3:
        if (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB)
            info.out_color_space = JCS_EXT_BGR;
        return 24;
    case 4:
        return 32;
    default:
        return 0;
    }
}

[[noreturn]] void Refuse(j_common_ptr info, const char *text)
{
    JpegError *error = reinterpret_cast<JpegError *>(info->err);
    std::snprintf(error->message, sizeof error->message, "%s", text);
    std::longjmp(error->recovery, 1);
}

void CountScans(j_common_ptr info)
{
    if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MAX_SCANS)
        Refuse(info, "Too many scans");
}

// Sets libjpeg's limits for a surface of bits per pixel; false when the file
// is too small for its size.
bool SetLimits(jpeg_decompress_struct &info, int bits, long fileSize, JpegError &error)
{
    const long pixels = long(info.image_width) * long(info.image_height);
    if (fileSize <= 0 || pixels / MAX_PIXELS_PER_BYTE > fileSize)
        return false;
    info.mem->max_memory_to_use = pixels * (bits / 8) + MEMORY_BEYOND_SURFACE;
    error.progress = jpeg_progress_mgr{};
    error.progress.progress_monitor = CountScans;
    info.progress = &error.progress;
    return true;
}

bool CreateSurface(const jpeg_decompress_struct &info, GSurface *surface, int bits)
{
    // The output size is the image's, reduced when the caller asked for it.
    if (!surface->Create(int(info.output_width), int(info.output_height), bits, 0, false))
        return false;
    if (bits == 8)
        surface->Palette(GreyRamp(), true);
    return true;
}

// Ink amounts c, m, y, k (0 none, 255 full) into blue, green, red, opaque:
// each channel is (1 - ink) * (1 - black), truncated. Adobe files store the
// amounts inverted (255 none), which is the form the product needs anyway.
void CmykToBgra(std::uint8_t *pixel, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x, pixel += 4) {
        unsigned c = pixel[0], m = pixel[1], y = pixel[2], k = pixel[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        pixel[0] = std::uint8_t(y * k / 255);
        pixel[1] = std::uint8_t(m * k / 255);
        pixel[2] = std::uint8_t(c * k / 255);
        pixel[3] = 255;
    }
}

bool Decode(std::FILE *file, GSurface *surface, GFilterMeter *meter, JpegError &error, ObjProperties &props)
{
    jpeg_decompress_struct info;
    info.err = InitError(error);
    if (setjmp(error.recovery)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    const long fileSize = FileSize(file);
    SetSource(info, file);
    jpeg_read_header(&info, TRUE);
    int fit = 0;
    props.Get(FILTER_PROP_FIT, fit);
    ChooseReduction(info, fit);
    // A refusal of our own says why: otherwise a warning met on the way
    // would stand as the failure's text.
    const auto common = reinterpret_cast<j_common_ptr>(&info);
    const int bits = ChooseDepth(info);
    if (!bits)
        Refuse(common, "Unsupported number of colour components");
    if (!SetLimits(info, bits, fileSize, error))
        Refuse(common, "The file is too small for its image size");
    // Decoding starts first: it takes libjpeg's buffers, or refuses a file
    // that would need too much, before the surface is allocated.
    jpeg_start_decompress(&info);
    if (!CreateSurface(info, surface, bits))
        Refuse(common, "Not enough memory for the image");
    if (info.output_width != info.image_width) {
        props.Set(FILTER_PROP_FULL_X, int(info.image_width));
        props.Set(FILTER_PROP_FULL_Y, int(info.image_height));
    }
    if (meter) {
        meter->SetUnits("scanlines");
        meter->SetLimits(0, int(info.output_height) - 1);
    }
    const bool cmyk = info.out_color_space == JCS_CMYK;
    // Rows the surface cannot give are decoded into this one and dropped.
    JSAMPARRAY spare = info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                              info.output_width * JDIMENSION(info.output_components), 1);
    // Several rows a call: libjpeg then converts a whole group of rows at once.
    JSAMPROW rows[ROWS_PER_CALL];
    while (info.output_scanline < info.output_height) {
        const JDIMENSION first = info.output_scanline;
        const JDIMENSION wanted = std::min<JDIMENSION>(ROWS_PER_CALL, info.output_height - first);
        for (JDIMENSION n = 0; n < wanted; ++n) {
            rows[n] = (*surface)[int(first + n)];
            if (!rows[n])
                rows[n] = spare[0];
        }
        const JDIMENSION got = jpeg_read_scanlines(&info, rows, wanted);
        for (JDIMENSION n = 0; n < got; ++n) {
            if (cmyk)
                CmykToBgra(rows[n], info.output_width, info.saw_Adobe_marker);
            if (meter)
                meter->SetValue(int(first + n + 1));
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// Fills row with red, green, blue for surfaces libjpeg cannot take as they are.
void ToRgb(GSurface *surface, const std::uint8_t *line, JSAMPROW row)
{
    const int width = surface->X();
    if (surface->GetBits() == 16) {
        Rgb565ToRgb(line, width, row);
        return;
    }
    const GdcPalette *palette = surface->Palette();
    for (int x = 0; x < width; ++x, row += 3) {
        const GdcRGB *entry = palette ? (*palette)[line[x]] : nullptr;
        row[0] = entry ? entry->r : 0;
        row[1] = entry ? entry->g : 0;
        row[2] = entry ? entry->b : 0;
    }
}

bool Encode(std::FILE *file, GSurface *surface, GFilterMeter *meter, JpegError &error)
{
    jpeg_compress_struct info;
    info.err = InitError(error);
    if (setjmp(error.recovery)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    const int bits = surface->GetBits();
    const bool grey = bits == 8 && IsGreyRamp(surface->Palette());
    // 24- and 32-bit rows go to libjpeg as they are; the others through row.
    const bool direct = grey || bits == 24 || bits == 32;
    info.image_width = JDIMENSION(surface->X());
    info.image_height = JDIMENSION(surface->Y());
    info.input_components = grey ? 1 : bits == 32 ? 4 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : bits == 24 ? JCS_EXT_BGR : bits == 32 ? JCS_EXT_BGRX : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    JSAMPARRAY row = info.mem->alloc_sarray(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                            info.image_width * JDIMENSION(info.input_components), 1);
    std::memset(row[0], 0, info.image_width * JDIMENSION(info.input_components));
    if (meter) {
        meter->SetUnits("scanlines");
        meter->SetLimits(0, surface->Y() - 1);
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = (*surface)[int(info.next_scanline)];
        JSAMPROW out = row[0];
        if (line && direct)
            out = line;
        else if (line)
            ToRgb(surface, line, out);
        jpeg_write_scanlines(&info, &out, 1);
        if (meter)
            meter->SetValue(int(info.next_scanline));
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

GdcJpeg::GdcJpeg()
{
    Props.Set("Type", std::string("JPEG"));
    Props.Set("Extension", std::string("JPG,JPEG"));
}

bool GdcJpeg::ReadSurface(GSurface *surface)
{
    const std::string name = Name();
    if (name.empty())
        return false;
    if (Open())
        Close();
    if (!surface)
        return false;
    // Regular files only, as every reader: a FIFO named .jpg would block.
    const int fd = OpenRegularFile(name, O_RDONLY);
    std::FILE *file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr;
    if (!file) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    JpegError error;
    const bool ok = Decode(file, surface, Meter, error, Props);
    std::fclose(file);
    if (!ok && error.message[0])
        Props.Set("errormsg", std::string(error.message));
    return ok;
}

bool GdcJpeg::WriteSurface(GSurface *surface)
{
    const std::string name = Name();
    if (Open()) {
        SetSize(0);
        Close();
    }
    if (!surface || name.empty())
        return false;
    const int bits = surface->GetBits();
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    std::FILE *file = std::fopen(name.c_str(), "wb");
    if (!file)
        return false;
    JpegError error;
    bool ok = Encode(file, surface, Meter, error);
    ok = std::fclose(file) == 0 && ok;  // the last bytes reach the disk at close
    if (!ok && error.message[0])
        Props.Set("errormsg", std::string(error.message));
    return ok;
}

// A start-of-image marker followed by the next marker's 0xFF.
bool GdcJpegFactory::CheckHeader(const std::uint8_t *head, std::size_t size)
{
    return size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

GFilter *GdcJpegFactory::NewFilter() { return new (std::nothrow) GdcJpeg; }
