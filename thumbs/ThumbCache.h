// The desktop's shared thumbnail cache (the freedesktop.org Thumbnail
// Managing Standard), read and written for the files of one folder:
// $XDG_CACHE_HOME/thumbnails/<size>/<md5 of the file's URI>.png, each PNG
// naming its file in text chunks (Thumb::URI, Thumb::MTime, ...). An entry
// whose keys do not match the file, or that cannot be read, counts as
// missing; files no filter reads are remembered under fail/tarvel-<version>/.
//
// Where entries are written: never for files inside the cache itself, and
// not for files on network file systems, optical discs or media mounted
// under /media, /run/media or /mnt: the standard keeps thumbnails of
// removable media on the medium (an optional shared repository) and we do
// not write those. Entries of such files are still read.
//
// An object is set up once, then only read: several threads may use it.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

class GSurface;

// An entry found for a file: its picture and the file's image size.
struct ThumbCacheEntry
{
    std::unique_ptr<GSurface> Picture;
    int ImageX = 0;
    int ImageY = 0;
    int ImageBits = 0;  // from our own key; 0 when the entry does not say
};

class ThumbCache
{
public:
    // root: the thumbnails folder; folder: the one whose files are asked for.
    ThumbCache(std::string root, const std::string &folder);

    // $XDG_CACHE_HOME/thumbnails, else ~/.cache/thumbnails; empty when
    // neither is known.
    static std::string DefaultRoot();
    // The URI the standard names a local file by (absolute path, escaped
    // as the desktop's libraries escape it).
    static std::string UriOf(const std::string &path);
    // The entry's file name for a URI: the MD5 of the URI in hex, ".png".
    static std::string NameOf(const std::string &uri);

    bool Reads() const { return reads_; }
    bool Writes() const { return writes_; }

    // The valid entry for the file at path with status info, looked for in
    // normal, large, x-large and xx-large; an empty entry when none is.
    ThumbCacheEntry Find(const std::string &path, const struct stat &info) const;
    // Whether a valid failure entry of ours says the file is no image.
    bool Failed(const std::string &path, const struct stat &info) const;
    // Writes the file's normal (128-pixel) entry from image, a picture of the
    // full imageX x imageY image of bits per pixel (possibly a reduced read).
    bool Store(const std::string &path, const struct stat &info, const GSurface &image, int imageX, int imageY,
               int bits) const;
    // Writes the failure entry of a file no filter could read.
    bool StoreFailure(const std::string &path, const struct stat &info) const;

private:
    std::string root_;
    bool reads_ = false;
    bool writes_ = false;
};
