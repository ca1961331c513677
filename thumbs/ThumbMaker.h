// Making the picture of one cell, on any thread: from the shared thumbnail
// cache when it holds a valid entry, else by decoding the file (and then
// storing an entry for the next time).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "zul/core/GSurface.h"

class ThumbCache;

// A cell's picture and the figures of the image it shows.
struct ThumbPicture
{
    std::unique_ptr<GSurface> Image;  // none when no filter reads the file
    int ImageX = 0;
    int ImageY = 0;
    int ImageBits = 0;  // 0 when a cache entry of another program does not say
    std::int64_t FileBytes = 0;
};

// The picture of the file at path, shrunk to the cell; cache may be none.
ThumbPicture MakeThumbPicture(const std::string &path, const ThumbCache *cache);
