/*
 * Fills one cell's picture from the first source that settles it: a valid cache entry, a
 * remembered failure, or decoding the file. One stat result serves lookup and storing alike. A
 * null cache, whether passed in or set when the path is no regular file, turns every cache step
 * off.
 */
#include "thumbs/ThumbMaker.h"

#include <sys/stat.h>

#include <algorithm>

#include "thumbs/GThumb.h"
#include "thumbs/ThumbCache.h"
#include "zul/core/GFilter.h"
#include "zul/core/GSurface.h"
#include "zul/core/ZulPaths.h"

ThumbPicture MakeThumbPicture(const std::string &path, const ThumbCache *cache)
{
    ThumbPicture picture;
    struct stat info{};
    // Taken before the file is read: an entry written for a file that changes
    // meanwhile carries the older time and is found stale next time.
    if (cache && (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)))
        cache = nullptr;
    if (cache) {
        ThumbCacheEntry entry = cache->Find(path, info);
        if (entry.Picture) {
            picture.Image = ShrinkToThumb(*entry.Picture, entry.ImageX, entry.ImageY);
            picture.ImageX = entry.ImageX;
            picture.ImageY = entry.ImageY;
            picture.ImageBits = entry.ImageBits;
            picture.FileBytes = info.st_size;
            return picture;
        }
        // A remembered failure spares the decode: the picture goes back without an Image and with
        // its figures at 0.
        if (cache->Failed(path, info))
            return picture;
    }
    int fullX = 0, fullY = 0;
    std::unique_ptr<GSurface> image(LoadDC(path.c_str(), ThumbSize, fullX, fullY));
    if (!image) {
        if (cache)
            cache->StoreFailure(path, info);
        return picture;
    }
    picture.ImageX = fullX;
    picture.ImageY = fullY;
    picture.ImageBits = image->GetBits();
    // Without a cache, info is unfilled or not a regular file's, so the size is asked for
    // separately and a negative answer becomes 0.
    picture.FileBytes = cache ? std::int64_t(info.st_size) : std::max<std::int64_t>(FileSize(path), 0);
    picture.Image = ShrinkToThumb(*image, fullX, fullY);
    if (cache)
        cache->Store(path, info, *image, fullX, fullY, picture.ImageBits);
    return picture;
}
