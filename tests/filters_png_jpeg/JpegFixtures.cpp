/*
 * Makes and decodes JPEG data in memory with plain libjpeg calls, to give tests something to
 * compare with. Errors installs handlers in a Failure, and a fatal libjpeg error then jumps back
 * to the setjmp in the calling function, which destroys the codec object and returns an empty
 * vector or a reference with ok false. Both functions therefore set info.err and call setjmp
 * before they create the codec object.
 */
#include "filters_png_jpeg/JpegFixtures.h"

#include <csetjmp>
#include <cstdlib>

namespace {

struct Failure
{
    // Must stay the first member: Jump gets a pointer to the manager and casts it to the Failure
    // around it.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

void Jump(j_common_ptr info)
{
    // libjpeg requires that error_exit does not return to it; the default handler would end the
    // process.
    std::longjmp(reinterpret_cast<Failure *>(info->err)->jump, 1);
}

void Quiet(j_common_ptr) {}

jpeg_error_mgr *Errors(Failure &failure)
{
    jpeg_std_error(&failure.manager);
    failure.manager.error_exit = Jump;
    failure.manager.output_message = Quiet;
    return &failure.manager;
}

} // namespace

int Components(J_COLOR_SPACE space)
{
    return space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK || space == JCS_YCCK ? 4 : 3;
}

std::vector<std::uint8_t> CompressWithLibjpeg(const JpegSpec &spec, const std::vector<std::uint8_t> &pixels)
{
    jpeg_compress_struct info;
    Failure failure;
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    info.err = Errors(failure);
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(spec.width);
    info.image_height = JDIMENSION(spec.height);
    info.input_components = Components(spec.input);
    info.in_color_space = spec.input;
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, spec.stored);
    // Set after jpeg_set_colorspace, which chooses its own value for this flag.
    info.write_Adobe_marker = spec.adobeMarker;
    jpeg_set_quality(&info, spec.quality, TRUE);
    // For YCbCr the default is 2 x 2 sampling for luma and 1 x 1 for chroma; with luma at 1 x 1
    // too, nothing is subsampled.
    if (spec.fullChroma)
        info.comp_info[0].h_samp_factor = info.comp_info[0].v_samp_factor = 1;
    // The scan script depends on the component count and colour space, so both must be settled by
    // now.
    if (spec.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    const std::size_t stride = std::size_t(spec.width) * std::size_t(info.input_components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels.data() + info.next_scanline * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> file(buffer, buffer + size);
    // jpeg_mem_dest allocated the buffer with malloc and leaves freeing it to the caller.
    std::free(buffer);
    return file;
}

JpegReference DecompressWithLibjpeg(const std::vector<std::uint8_t> &file)
{
    JpegReference ref;
    jpeg_decompress_struct info;
    Failure failure;
    info.err = Errors(failure);
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        ref.ok = false;
        return ref;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    ref.stored = info.jpeg_color_space;
    ref.sawAdobe = info.saw_Adobe_marker;
    jpeg_start_decompress(&info);
    ref.width = int(info.output_width);
    ref.height = int(info.output_height);
    ref.components = info.output_components;
    const std::size_t stride = std::size_t(ref.width) * std::size_t(ref.components);
    ref.pixels.resize(stride * std::size_t(ref.height));
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = ref.pixels.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    ref.ok = true;
    return ref;
}

std::vector<std::uint8_t> SmoothPixels(int width, int height, int components)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c) {
                // Stays within a byte for up to four components: at most 119 + 59 + 75 = 253.
                int value = x * 120 / width + y * 60 / height + c * 25;
                if (x > width / 2 && y > height / 2)
                    value = 255 - value;  // an edge
                pixels.push_back(std::uint8_t(value));
            }
    return pixels;
}
