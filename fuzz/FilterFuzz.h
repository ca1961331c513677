// The body of a filter's fuzz entry: the input goes into a file of this
// process (the filters read named files), is read, and what was read is
// written back through the same filter.
#pragma once

#include <cstdint>
#include <string>

#include "fuzz/ScratchFile.h"
#include "zul/core/GFilter.h"

template <class Filter>
int FuzzReadThenWrite(const char *tag, const std::uint8_t *data, std::size_t size)
{
    static const ScratchFile input(std::string(tag) + "_in");
    static const ScratchFile output(std::string(tag) + "_out");
    if (!FillScratch(input.path, data, size))
        return 0;
    GMemDC surface;
    Filter reader;
    if (!reader.Open(input.path, O_READ) || !reader.ReadSurface(&surface))
        return 0;
    // Small images only: they reach every path of the writers, and larger
    // ones would take most of the run.
    if (std::int64_t(surface.X()) * surface.Y() <= 1 << 14) {
        Filter writer;
        if (writer.Open(output.path, O_WRITE))
            writer.WriteSurface(&surface);
    }
    return 0;
}
