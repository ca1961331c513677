/*
 * Carries image data between byte vectors and surfaces through a scratch file, because a filter is
 * opened on a path.
 */
#include "filters_png_jpeg/FilterRun.h"

#include "filters_png_jpeg/TestFiles.h"

bool ReadThrough(GFilter &filter, const std::vector<std::uint8_t> &bytes, GSurface &surface, const std::string &name)
{
    const std::string path = TempPath(name);
    WriteBytes(path, bytes);
    return filter.Open(path, O_READ) && filter.ReadSurface(&surface);
}

std::vector<std::uint8_t> WriteThrough(GFilter &filter, GSurface &surface, const std::string &name)
{
    const std::string path = TempPath(name);
    WriteBytes(path, {});
    if (!filter.Open(path, O_WRITE) || !filter.WriteSurface(&surface))
        return {};
    // Closed before reading back, so that ReadBytes finds the finished file.
    filter.Close();
    return ReadBytes(path);
}
