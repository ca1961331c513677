// The desktop's shared thumbnail cache: entries written by another tool
// (libpng, with the standard's keys) are used as they are, and ours are
// read back by libpng with the keys, modes and sizes the standard asks for.
#include "thumbs/ThumbCache.h"

#include <gtest/gtest.h>

#include <png.h>
#include <sys/stat.h>
#include <utime.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include "ThumbFiles.h"
#include "thumbs/GThumbView.h"
#include "zul/core/GSurface.h"
#include "zul/core/ObjProperties.h"

namespace fs = std::filesystem;

namespace {

using TextKeys = std::vector<std::pair<std::string, std::string>>;

// The standard's name of a file's entry, made here without our code.
std::string EntryName(const std::string &path)
{
    const QByteArray uri = QByteArray::fromStdString("file://" + path);
    return QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex().toStdString() + ".png";
}

// A w x h RGB picture of one colour with text chunks, written by libpng.
bool WriteWithLibpng(const std::string &path, int w, int h, COLOUR colour, const TextKeys &keys)
{
    // fopen makes no folders, and the size's folder in the cache may not exist yet.
    fs::create_directories(fs::path(path).parent_path());
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    // An error inside libpng jumps back here with a nonzero value: the block is passed over, ok
    // stays false, and the struct and the file are still released below.
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        std::vector<png_text> text(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            text[i].compression = PNG_TEXT_COMPRESSION_NONE;
            // The fields of png_text are not const, hence the casts. They point into keys, which
            // outlives the writing.
            text[i].key = const_cast<char *>(keys[i].first.c_str());
            text[i].text = const_cast<char *>(keys[i].second.c_str());
        }
        // The text has to be set before png_write_info, which writes it ahead of the pixels.
        png_set_text(png, info, text.data(), int(text.size()));
        png_write_info(png, info);
        std::vector<png_byte> row(std::size_t(w) * 3);
        for (int x = 0; x < w; ++x) {
            // The lowest byte of a COLOUR is red: 0x3060C0 gives red 0xC0, green 0x60, blue 0x30.
            row[std::size_t(x) * 3] = png_byte(colour & 255);
            row[std::size_t(x) * 3 + 1] = png_byte((colour >> 8) & 255);
            row[std::size_t(x) * 3 + 2] = png_byte((colour >> 16) & 255);
        }
        for (int y = 0; y < h; ++y)
            png_write_row(png, row.data());
        png_write_end(png, info);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that the file is closed even when ok is false; its own failure, as on
    // a full disk, makes the result false too.
    return std::fclose(file) == 0 && ok;
}

struct LibpngRead
{
    // Set only after the whole file was read. The figures below may be filled in although a later
    // part failed, so tests look at ok first.
    bool ok = false;
    int width = 0, height = 0;
    std::map<std::string, std::string> keys;
};

// Decodes every row and throws the pixels away: a file cut short in its image data fails here,
// which reading the header alone would not show.
LibpngRead ReadWithLibpng(const std::string &path)
{
    LibpngRead result;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return result;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        result.width = int(png_get_image_width(png, info));
        result.height = int(png_get_image_height(png, info));
        // The rows are as long as the file's own format needs, since no conversion is asked of
        // libpng.
        std::vector<std::vector<png_byte>> rows(std::size_t(result.height),
                                                std::vector<png_byte>(png_get_rowbytes(png, info)));
        std::vector<png_bytep> pointers;
        for (auto &row : rows)
            pointers.push_back(row.data());
        png_read_image(png, pointers.data());
        // Text chunks may also follow the pixels; reading to the end with info collects those as
        // well, so the keys are fetched after this.
        png_read_end(png, info);
        png_textp text = nullptr;
        const int count = png_get_text(png, info, &text, nullptr);
        for (int i = 0; i < count; ++i)
            result.keys[text[i].key] = text[i].text;
        result.ok = true;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return result;
}

// Gives the tests a view, the keys and path of a file's cache entry, and a look at a cell under
// the lock. A test plants or inspects entries with libpng and tells by the colour in the middle of
// a cell whether its picture came from the entry or from the image.
class SharedCache : public ThumbFolder
{
protected:
    void Load(const std::string &folder)
    {
        view_.OpenFolder(folder.c_str());
        // A failed assertion leaves only Load, not the test that called it.
        ASSERT_TRUE(WaitUntil([this] { return view_.Loader == nullptr; }));
    }
    // The keys of the file at path as the standard names them.
    static TextKeys KeysOf(const std::string &path, int w, int h)
    {
        // The time and size are read now, so a test calls this after its last change to the file.
        // StaleEntries relies on the order of the list: 1 is the time, 2 the size.
        struct stat info{};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return {{"Thumb::URI", "file://" + path},
                {"Thumb::MTime", std::to_string(info.st_mtime)},
                {"Thumb::Size", std::to_string(info.st_size)},
                {"Thumb::Image::Width", std::to_string(w)},
                {"Thumb::Image::Height", std::to_string(h)},
                {"Software", "another tool"}};
    }
    std::string Entry(const std::string &size, const std::string &file) const
    {
        return Cache() + "/" + size + "/" + EntryName(file);
    }
    // The colour at the middle of the picture of cell index.
    COLOUR Middle(int index)
    {
        // Takes the lock itself, as State does, so tests call both before they lock.
        std::lock_guard lock(view_.Share()->Lock);
        const GThumb &thumb = *view_.Thumbs[std::size_t(index)];
        if (!thumb.Strip)
            return 0xFFFFFFFF;
        // For a picture 96 x 72 this is the pixel 48 to the right and 36 down from its corner in
        // the strip.
        return thumb.Strip->Get24(thumb.Source.x1 + thumb.Source.X() / 2, thumb.Source.y1 + thumb.Source.Y() / 2);
    }
    ThumbState State(int index)
    {
        std::lock_guard lock(view_.Share()->Lock);
        return view_.Thumbs[std::size_t(index)]->State;
    }

    GThumbView view_{nullptr};
};

constexpr COLOUR Marked = 0x3060C0;  // a colour no decoded picture here has in its middle

TEST_F(SharedCache, AValidEntryOfAnotherToolIsShownWithoutDecoding)
{
    const std::string photo = dir_ / "pics/photo.png";
    ASSERT_TRUE(WriteImage(photo, 400, 300));
    // Larger than normal and found there: the smallest size of at least 96 pixels wins.
    ASSERT_TRUE(WriteWithLibpng(Entry("large", photo), 256, 192, Marked, KeysOf(photo, 400, 300)));
    Load(dir_ / "pics");
    EXPECT_EQ(Middle(0), Marked);
    std::lock_guard lock(view_.Share()->Lock);
    const GThumb &thumb = *view_.Thumbs[0];
    // 400 x 300 fitted into 96 pixels: 300 * 96 / 400 = 72.
    EXPECT_EQ(thumb.Source.X(), 96);
    EXPECT_EQ(thumb.Source.Y(), 72) << "sized from the image's own figures, as a fresh one";
    // The figures of the photo, not the 256 x 192 of the entry that was shown.
    EXPECT_EQ(thumb.ImageX, 400);
    EXPECT_EQ(thumb.ImageY, 300);
    EXPECT_EQ(thumb.FileBytes, std::int64_t(fs::file_size(photo)));
}

struct StaleCase
{
    // Added to the messages, to tell which case failed.
    const char *what;
    int mtimeShift;   // added to the file's time in the entry
    int sizeShift;    // added to the file's size in the entry
    bool damaged;     // the entry cut in half
    // The entry has no Thumb::Size, which alone does not make it invalid.
    bool sizeMissing;
};

class StaleEntries : public SharedCache, public testing::WithParamInterface<StaleCase>
{
};

// Plants a marked entry, spoils it as the case says and loads the folder. A valid entry must be
// shown and left as it was; any other must give way to a decoded picture and be overwritten under
// the same name.
TEST_P(StaleEntries, AreMissingEntriesAndAreReplacedByOurs)
{
    const StaleCase c = GetParam();
    const std::string photo = dir_ / "pics/photo.png";
    ASSERT_TRUE(WriteImage(photo, 400, 300));
    TextKeys keys = KeysOf(photo, 400, 300);
    keys[1].second = std::to_string(std::stoll(keys[1].second) + c.mtimeShift);
    keys[2].second = std::to_string(std::stoll(keys[2].second) + c.sizeShift);
    // Erased after the shifts, which find time and size by their places in the list.
    if (c.sizeMissing)
        keys.erase(keys.begin() + 2);
    const std::string entry = Entry("normal", photo);
    ASSERT_TRUE(WriteWithLibpng(entry, 128, 96, Marked, keys));
    if (c.damaged)
        fs::resize_file(entry, fs::file_size(entry) / 2);
    Load(dir_ / "pics");
    // sizeMissing is left out on purpose: such an entry still counts as valid.
    const bool valid = !c.damaged && c.mtimeShift == 0 && c.sizeShift == 0;
    EXPECT_EQ(Middle(0) == Marked, valid) << c.what;
    // For the damaged case this alone proves a rewrite, as half a file would not read to its end.
    const LibpngRead ours = ReadWithLibpng(entry);
    ASSERT_TRUE(ours.ok) << c.what;
    EXPECT_EQ(ours.keys.at("Software") == "another tool", valid) << c.what;
}

// Each stale case spoils one thing only, so no check can hide behind another: "other size" keeps
// the right time, and "file changed since" the right size.
INSTANTIATE_TEST_SUITE_P(Cases, StaleEntries,
                         testing::Values(StaleCase{"valid", 0, 0, false, false},
                                         StaleCase{"valid without a size", 0, 0, false, true},
                                         StaleCase{"file changed since", -5, 0, false, false},
                                         StaleCase{"other size", 0, 1, false, false},
                                         StaleCase{"damaged", 0, 0, true, false}));

TEST_F(SharedCache, OurEntriesCarryTheStandardKeysAndAreReadByLibpng)
{
    const std::string photo = dir_ / "pics/photo.jpg", small = dir_ / "pics/small.png";
    // Reduced to fit 128 pixels: 1200 * 128 / 1600 = 96. By name the photo comes first, so it is
    // cell 0.
    ASSERT_TRUE(WriteImage(photo, 1600, 1200, "JPEG"));
    ASSERT_TRUE(WriteImage(small, 50, 20));
    Load(dir_ / "pics");
    struct stat info{};
    ASSERT_EQ(::stat(photo.c_str(), &info), 0);
    const LibpngRead entry = ReadWithLibpng(Entry("normal", photo));
    ASSERT_TRUE(entry.ok);
    EXPECT_EQ(entry.width, 128);
    EXPECT_EQ(entry.height, 96);
    EXPECT_EQ(entry.keys.at("Thumb::URI"), "file://" + photo);
    EXPECT_EQ(entry.keys.at("Thumb::MTime"), std::to_string(info.st_mtime));
    EXPECT_EQ(entry.keys.at("Thumb::Size"), std::to_string(info.st_size));
    EXPECT_EQ(entry.keys.at("Thumb::Image::Width"), "1600");
    EXPECT_EQ(entry.keys.at("Thumb::Image::Height"), "1200");
    // rfind from position 0 can match only at the start: the version after the name is left open.
    EXPECT_EQ(entry.keys.at("Software").rfind("Tarvel ", 0), 0u);
    const LibpngRead smallEntry = ReadWithLibpng(Entry("normal", small));
    EXPECT_EQ(smallEntry.width, 50) << "a small image is not scaled up";
    EXPECT_EQ(smallEntry.height, 20);
    // Private files in private folders, and no temporary file left.
    EXPECT_EQ(fs::status(Entry("normal", photo)).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(Cache()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(Cache() + "/normal").permissions(), fs::perms::owner_all);
    // One entry for each of the two images; a forgotten temporary file would make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(Cache() + "/normal"), fs::directory_iterator()), 2);

    // The second look takes our entries: their picture is the one shown first.
    const COLOUR first = Middle(0);
    // Overwrites our entry with a marked one whose keys still fit the photo. Only a view that
    // takes the entry can show this colour.
    ASSERT_TRUE(WriteWithLibpng(Entry("normal", photo), 128, 96, Marked, KeysOf(photo, 1600, 1200)));
    Load(dir_ / "pics");
    EXPECT_NE(first, Marked);
    EXPECT_EQ(Middle(0), Marked);
}

TEST_F(SharedCache, AFileNoFilterReadsIsNotTriedAgainWhileUnchanged)
{
    const std::string broken = dir_ / "pics/broken.png";
    // The eight bytes of the PNG signature get the file listed, and the missing chunks make its
    // decode fail.
    dir_.Write("pics/broken.png", std::string("\x89PNG\r\n\x1a\n", 8) + "no chunks at all");
    Load(dir_ / "pics");
    EXPECT_EQ(State(0), ThumbState::UNREADABLE) << "its cell stays, empty, with its name";
    const std::string failure = Cache() + "/fail/tarvel-" TARVEL_TEST_VERSION "/" + EntryName(broken);
    const LibpngRead entry = ReadWithLibpng(failure);
    // The failure entry is itself a readable PNG that carries the keys of the broken file.
    ASSERT_TRUE(entry.ok);
    EXPECT_EQ(entry.keys.at("Thumb::URI"), "file://" + broken);

    // A readable image with a matching failure entry is not decoded...
    const std::string photo = dir_ / "pics/photo.png";
    // "photo.png" sorts after "broken.png", so it is cell 1.
    ASSERT_TRUE(WriteImage(photo, 40, 30));
    ASSERT_TRUE(WriteWithLibpng(Cache() + "/fail/tarvel-" TARVEL_TEST_VERSION "/" + EntryName(photo), 1, 1, 0,
                                KeysOf(photo, 40, 30)));
    Load(dir_ / "pics");
    EXPECT_EQ(State(1), ThumbState::UNREADABLE);
    // ... until it changes.
    struct stat info{};
    ASSERT_EQ(::stat(photo.c_str(), &info), 0);
    // Ten seconds later than the time in the failure entry, which therefore no longer fits. The
    // contents stay the same.
    const struct utimbuf later{info.st_atime, info.st_mtime + 10};
    ASSERT_EQ(::utime(photo.c_str(), &later), 0);
    Load(dir_ / "pics");
    EXPECT_EQ(State(1), ThumbState::MADE);
}

TEST_F(SharedCache, NothingIsWrittenForFilesInsideTheCacheOrWhenTheCacheIsOff)
{
    ASSERT_TRUE(WriteImage(dir_ / "pics/a.png", 40, 30));
    ASSERT_TRUE(WriteImage(Cache() + "/normal/b.png", 40, 30));
    // The cache folder itself is opened as a folder of images: b.png is shown, but an entry for it
    // would be a second file here.
    Load(Cache() + "/normal");
    EXPECT_EQ(State(0), ThumbState::MADE);
    EXPECT_EQ(std::distance(fs::directory_iterator(Cache() + "/normal"), fs::directory_iterator()), 1);

    ObjProperties settings;
    // Zero turns the cache off for a view made with these settings, hence a view of its own beside
    // view_.
    settings.Set(ThumbCacheKey, 0);
    GThumbView off(&settings);
    off.OpenFolder((dir_ / "pics").c_str());
    ASSERT_TRUE(WaitUntil([&off] { return off.Loader == nullptr; }));
    EXPECT_EQ(off.Thumbs[0]->State, ThumbState::MADE);
    // view_ never opened pics, so an entry for a.png could only come from the view with the cache
    // off.
    EXPECT_FALSE(fs::exists(Entry("normal", dir_ / "pics/a.png")));
}

TEST(CacheUri, EscapesAsTheDesktopLibrariesDo)
{
    // A percent sign in the name is escaped too, as %25, or it would read as the start of an
    // escape.
    EXPECT_EQ(ThumbCache::UriOf("/home/x/a b#c%d?.png"), "file:///home/x/a%20b%23c%25d%3F.png");
    EXPECT_EQ(ThumbCache::UriOf("/p/!$&'()*+,:=@~_-.png"), "file:///p/!$&'()*+,:=@~_-.png");
    // Escapes go byte by byte with capital hex digits: the two UTF-8 bytes C3 A9 become %C3%A9.
    EXPECT_EQ(ThumbCache::UriOf("/p/;[]\xC3\xA9.png"), "file:///p/%3B%5B%5D%C3%A9.png");
    // "." and ".." are resolved first, so that one file has one URI and with it one entry.
    EXPECT_EQ(ThumbCache::UriOf("/p/./q/../r.png"), "file:///p/r.png");
    // The standard's own example.
    EXPECT_EQ(ThumbCache::NameOf("file:///home/jens/photos/me.png"), "c6ee772d9e49320e97ec29a7eb5b1697.png");
}

}  // namespace
