/*
 * Keeps one libdeflate decompressor for the object's life, which every Run reuses.
 */
#include "filters/WholeInflate.h"

#include <libdeflate.h>

WholeInflate::WholeInflate() : decompressor_(libdeflate_alloc_decompressor()) {}

WholeInflate::~WholeInflate() { libdeflate_free_decompressor(decompressor_); }

std::int64_t WholeInflate::Run(const std::uint8_t *in, std::size_t size, std::uint8_t *out, std::size_t capacity)
{
    // Because produced is passed, a stream shorter than capacity succeeds; with null there,
    // libdeflate would demand exactly capacity bytes.
    std::size_t took = 0, produced = 0;
    if (!decompressor_ ||
        libdeflate_zlib_decompress_ex(decompressor_, in, size, out, capacity, &took, &produced) != LIBDEFLATE_SUCCESS)
        return -1;
    return std::int64_t(produced);
}
