#include "filters/BigBytes.h"

#include <sys/mman.h>

namespace
{

constexpr std::size_t kHugePage = std::size_t(2) << 20;

}  // namespace

BigBytes NewBigBytes(std::size_t size)
{
    if (size < kHugePage)
        return BigBytes(static_cast<std::uint8_t *>(std::malloc(size ? size : 1)));
    const std::size_t rounded = (size + kHugePage - 1) & ~(kHugePage - 1);
    auto *bytes = static_cast<std::uint8_t *>(std::aligned_alloc(kHugePage, rounded));
    if (bytes)
        ::madvise(bytes, rounded, MADV_HUGEPAGE);  // a hint: without it the buffer just takes small pages
    return BigBytes(bytes);
}
