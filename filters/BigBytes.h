// Buffers of many megabytes that are filled once: in huge pages where the
// system allows them, since faulting in a fresh buffer 4 KB at a time costs
// about as much as writing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

struct FreeBigBytes
{
    void operator()(std::uint8_t *bytes) const { std::free(bytes); }
};
using BigBytes = std::unique_ptr<std::uint8_t[], FreeBigBytes>;

// Null when memory runs out.
BigBytes NewBigBytes(std::size_t size);
