#include "thumbs/ThumbCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>

#include <QByteArray>
#include <QCryptographicHash>

#include "filters/GdcPng.h"
#include "thumbs/GThumb.h"
#include "zul/core/FileAccess.h"
#include "zul/core/FileDevice.h"
#include "zul/core/GSurface.h"
#include "zul/core/ZulPaths.h"
#include "zul/core/ZulString.h"

namespace {

namespace fs = std::filesystem;

constexpr int NormalSize = 128;
constexpr const char *Software = "Tarvel " TARVEL_VERSION;
// The standard leaves room for a program's own keys under an "X-" name.
constexpr const char *DepthKey = "X-Tarvel::Image::Depth";
constexpr const char *FailFolder = "fail/tarvel-" TARVEL_VERSION;
// Entries are written while the user waits for the screen. For photographs
// zlib's level 2 is as quick as its quickest and as small as its default
// (6) within 1%; flat pictures come out up to half as large again in a third
// of the time or less, and are small either way.
constexpr int EntryCompression = 2;
// The sizes at least as large as a cell, smallest first.
constexpr std::array<const char *, 4> Sizes = {"normal", "large", "x-large", "xx-large"};
// Mount points below which desktops mount removable media.
constexpr std::array<const char *, 3> RemovableRoots = {"/media/", "/run/media/", "/mnt/"};

// A file as the desktop's libraries name it in the cache: the absolute path
// with "." and ".." taken out by its letters alone.
std::string Clean(const std::string &path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? fs::path(path) : absolute).lexically_normal().string();
}

bool Inside(const std::string &path, const std::string &folder)
{
    std::error_code error;
    const std::string a = fs::weakly_canonical(path, error).string();
    const std::string b = fs::weakly_canonical(folder, error).string();
    return !b.empty() && (a == b || (a.size() > b.size() && a.compare(0, b.size(), b) == 0 && a[b.size()] == '/'));
}

// Whether files of folder may get entries: see the rules in the header.
bool LocalFixedMount(const std::string &folder)
{
    std::error_code error;
    const std::string path = WithSlash(fs::weakly_canonical(folder, error).string());
    for (const char *root : RemovableRoots) {
        if (path.rfind(root, 0) == 0)
            return false;
    }
    FileDevice *device = FileDevice::Instance();
    std::optional<DriveInfo> best;
    for (int i = 0; device && i < device->GetNumDrives(); ++i) {
        const std::optional<DriveInfo> drive = device->GetDriveInfo(i);
        if (!drive)
            continue;
        const std::string point = WithSlash(drive->Path);
        if (path.rfind(point, 0) == 0 && (!best || drive->Path.size() > best->Path.size()))
            best = drive;
    }
    return !best || (best->Type != DRIVE_REMOTE && best->Type != DRIVE_CDROM);
}

std::string Key(const GdcPng &png, const std::string &keyword)
{
    for (const auto &[key, text] : png.Text) {
        if (key == keyword)
            return text;
    }
    return {};
}

bool ToInt64(const std::string &text, std::int64_t &value)
{
    if (text.empty() || text.size() > 19 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

// The entry at path read whole, when its keys name this file as it is now.
std::unique_ptr<GSurface> ReadValid(const std::string &path, const std::string &uri, const struct stat &info,
                                    GdcPng &png)
{
    auto picture = std::make_unique<GMemDC>();
    if (!png.Open(path, O_READ) || !png.ReadSurface(picture.get()))
        return nullptr;
    std::int64_t mtime = 0, size = 0;
    if (Key(png, "Thumb::URI") != uri || !ToInt64(Key(png, "Thumb::MTime"), mtime) || mtime != info.st_mtime)
        return nullptr;
    const std::string sizeText = Key(png, "Thumb::Size");
    if (!sizeText.empty() && (!ToInt64(sizeText, size) || size != info.st_size))
        return nullptr;
    return picture;
}

// Makes folder (mode 0700) when it is missing.
bool MakeFolder(const std::string &folder)
{
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Writes picture with the keys of the file as the entry name in folder
// (made, with its parents below the cache's parent, when missing).
bool WriteEntry(const std::string &root, const std::string &folder, const std::string &name, GSurface &picture,
                std::vector<std::pair<std::string, std::string>> text)
{
    if (!MakeFolder(FolderOfPath(root)) || !MakeFolder(root))
        return false;
    std::string path;
    for (std::size_t end = 0; end != std::string::npos;) {
        end = folder.find('/', end + 1);
        path = root;
        path += '/';
        path.append(folder, 0, end);
        if (!MakeFolder(path))
            return false;
    }
    UniqueFd target(OpenFolder(path));
    std::string temporary;
    UniqueFd fd(target ? CreatePrivateAt(target.Get(), temporary) : -1);
    if (!fd)
        return false;
    // Not flushed to disk, unlike a user's file: an entry cut by a crash
    // reads as damaged, which is as good as missing.
    GdcPng png;
    png.Text = std::move(text);
    png.CompressionLevel = EntryCompression;
    const bool written = png.OpenDescriptor(fd.Get(), O_WRITE) && png.WriteSurface(&picture) && png.Close();
    if (written && ::renameat(target.Get(), temporary.c_str(), target.Get(), name.c_str()) == 0)
        return true;
    ::unlinkat(target.Get(), temporary.c_str(), 0);
    return false;
}

std::vector<std::pair<std::string, std::string>> FileKeys(const std::string &uri, const struct stat &info)
{
    return {{"Thumb::URI", uri},
            {"Thumb::MTime", std::to_string(std::int64_t(info.st_mtime))},
            {"Thumb::Size", std::to_string(std::int64_t(info.st_size))},
            {"Software", Software}};
}

}  // namespace

ThumbCache::ThumbCache(std::string root, const std::string &folder) : root_(std::move(root))
{
    reads_ = !root_.empty() && !Inside(folder, root_);
    writes_ = reads_ && LocalFixedMount(folder);
}

std::string ThumbCache::DefaultRoot()
{
    const char *cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/thumbnails";
    const char *home = std::getenv("HOME");
    return home && home[0] == '/' ? std::string(home) + "/.cache/thumbnails" : std::string();
}

std::string ThumbCache::UriOf(const std::string &path)
{
    return FileUrl(Clean(path));
}

std::string ThumbCache::NameOf(const std::string &uri)
{
    const QByteArray hash = QCryptographicHash::hash(QByteArray::fromStdString(uri), QCryptographicHash::Md5);
    return hash.toHex().toStdString() + ".png";
}

ThumbCacheEntry ThumbCache::Find(const std::string &path, const struct stat &info) const
{
    ThumbCacheEntry entry;
    if (!reads_)
        return entry;
    const std::string uri = UriOf(path), name = NameOf(uri);
    for (const char *size : Sizes) {
        GdcPng png;
        std::unique_ptr<GSurface> picture = ReadValid(root_ + "/" + size + "/" + name, uri, info, png);
        std::int64_t x = 0, y = 0;
        // Without the image's size the cell could not be sized as a fresh one.
        if (!picture || !ToInt64(Key(png, "Thumb::Image::Width"), x) || !ToInt64(Key(png, "Thumb::Image::Height"), y) ||
            x <= 0 || y <= 0 || x > std::numeric_limits<int>::max() || y > std::numeric_limits<int>::max())
            continue;
        entry.Picture = std::move(picture);
        entry.ImageX = int(x);
        entry.ImageY = int(y);
        std::int64_t bits = 0;
        if (ToInt64(Key(png, DepthKey), bits) && bits <= 64)
            entry.ImageBits = int(bits);
        return entry;
    }
    return entry;
}

bool ThumbCache::Failed(const std::string &path, const struct stat &info) const
{
    if (!reads_)
        return false;
    const std::string uri = UriOf(path);
    GdcPng png;
    return ReadValid(root_ + "/" + FailFolder + "/" + NameOf(uri), uri, info, png) != nullptr;
}

bool ThumbCache::Store(const std::string &path, const struct stat &info, const GSurface &image, int imageX,
                       int imageY, int bits) const
{
    if (!writes_ || imageX <= 0 || imageY <= 0)
        return false;
    // Never larger than the image: a small image is kept at its own size.
    std::unique_ptr<GSurface> picture = ShrinkToThumb(image, imageX, imageY, std::min(NormalSize, std::max(imageX, imageY)));
    if (!picture || picture->X() <= 0 || picture->Y() <= 0)
        return false;
    const std::string uri = UriOf(path);
    auto text = FileKeys(uri, info);
    text.emplace_back("Thumb::Image::Width", std::to_string(imageX));
    text.emplace_back("Thumb::Image::Height", std::to_string(imageY));
    text.emplace_back(DepthKey, std::to_string(bits));
    return WriteEntry(root_, "normal", NameOf(uri), *picture, std::move(text));
}

bool ThumbCache::StoreFailure(const std::string &path, const struct stat &info) const
{
    if (!writes_)
        return false;
    GMemDC mark;
    if (!mark.Create(1, 1, 24))
        return false;
    const std::string uri = UriOf(path);
    return WriteEntry(root_, FailFolder, NameOf(uri), mark, FileKeys(uri, info));
}
