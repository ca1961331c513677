// The first screen's pictures, made while the rest of the folder is checked:
// they come into the view with the cells, are the pictures a decode of each
// file makes, and a stop while they are made leaves nothing behind.
#include "thumbs/GThumbLoader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "ThumbFiles.h"
#include "thumbs/GThumbView.h"
#include "thumbs/ThumbCache.h"
#include "zul/core/GSurface.h"

namespace {

// What a cell shows and says of its image.
struct CellLook
{
    ThumbState State = ThumbState::UNMADE;
    int ImageX = 0, ImageY = 0, ImageBits = 0;
    std::int64_t FileBytes = 0;
    std::vector<COLOUR> Pixels;  // the picture, row by row

    bool operator==(const CellLook &) const = default;
};

CellLook LookOf(const GThumb &thumb)
{
    CellLook look{thumb.State, thumb.ImageX, thumb.ImageY, thumb.ImageBits, thumb.FileBytes, {}};
    for (int y = thumb.Source.y1; thumb.Strip && y <= thumb.Source.y2; ++y)
        for (int x = thumb.Source.x1; x <= thumb.Source.x2; ++x)
            look.Pixels.push_back(thumb.Strip->Get24(x, y));
    return look;
}

class FirstScreen : public ThumbFolder
{
protected:
    std::string EntryOf(const std::string &file) const
    {
        return Cache() + "/normal/" + ThumbCache::NameOf(ThumbCache::UriOf(file));
    }

    GThumbView view_{nullptr};
    GMemDC surface_;
};

TEST_F(FirstScreen, ComesWithTheCellsAndIsWhatADecodeOfEachFileMakes)
{
    // More files than a batch of the check before the screen is full, some
    // named like images and not listed, some listed and unreadable.
    char name[32];
    for (int i = 0; i < 200; ++i) {
        std::snprintf(name, sizeof name, "pics/%03d.png", i);
        if (i % 9 == 4)
            dir_.Write(name, "named like an image");
        else if (i % 13 == 6)
            dir_.Write(name, std::string("\x89PNG\r\n\x1a\n", 8) + "and then no image");
        else
            ASSERT_TRUE(WriteImage(dir_ / name, 20 + i % 37, 10 + i % 23));
    }
    ASSERT_TRUE(SizeView(view_, surface_, 8 * ThumbCellWidth, 10 * ThumbCellHeight - 30));
    const std::size_t screen = view_.FirstScreenCells();
    ASSERT_EQ(screen, 8u * 11u) << "ten rows, the last in part, and the row below";

    view_.OpenFolder((dir_ / "pics").c_str());
    bool allMade = false;
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard lock(view_.Share()->Lock);
        if (view_.Thumbs.empty())
            return false;
        allMade = true;
        for (std::size_t i = 0; i < screen; ++i)
            allMade = allMade && (view_.Thumbs[i]->State == ThumbState::MADE || view_.Thumbs[i]->State == ThumbState::UNREADABLE);
        return true;
    }));
    EXPECT_TRUE(allMade) << "the cells came without the first screen's pictures";
    ASSERT_TRUE(WaitUntil([this] { return view_.Loader == nullptr; }));

    // Each as the file's own thumbnail, decoded apart from any view or
    // cache; a row beyond the first screen, made as the view asked for it, too.
    std::vector<std::string> files;
    std::vector<CellLook> looks;
    {
        std::lock_guard lock(view_.Share()->Lock);
        ASSERT_GE(view_.Thumbs.size(), screen + 8);
        for (std::size_t i = 0; i < screen + 8; ++i) {
            files.push_back(view_.Thumbs[i]->File);
            looks.push_back(LookOf(*view_.Thumbs[i]));
        }
    }
    EXPECT_EQ(looks[5].State, ThumbState::UNREADABLE) << files[5];
    for (std::size_t i = 0; i < files.size(); ++i)
        EXPECT_TRUE(looks[i] == LookOf(GThumb(nullptr, files[i]))) << files[i];
    EXPECT_TRUE(std::filesystem::exists(EntryOf(dir_ / "pics/000.png"))) << "early pictures are stored as others";
}

TEST_F(FirstScreen, AClearWhileItIsMadeLeavesNoCellOrPictureBehind)
{
    ASSERT_TRUE(WriteImage(dir_ / "pics/a.png", 10, 10));
    // 30 megapixels: the loader is still at it when the view is cleared.
    ASSERT_TRUE(WriteImage(dir_ / "pics/big.png", 6400, 4800));
    ASSERT_TRUE(WriteImage(dir_ / "pics/c.png", 10, 10));
    ASSERT_TRUE(SizeView(view_, surface_, 3 * ThumbCellWidth, 2 * ThumbCellHeight));
    view_.OpenFolder((dir_ / "pics").c_str());
    // The first picture is made and stored: the loader is on the first screen.
    ASSERT_TRUE(WaitUntil([this] { return std::filesystem::exists(EntryOf(dir_ / "pics/a.png")); }));
    view_.Clear();
    ASSERT_TRUE(WaitUntil([] { return GThumbLoader::Alive() == 0; }));
    WaitUntil([] { return false; }, 50);  // late messages of the loader, if any
    std::lock_guard lock(view_.Share()->Lock);
    EXPECT_TRUE(view_.Thumbs.empty());
    EXPECT_TRUE(view_.Strips.empty());
    EXPECT_EQ(view_.StripBytes(), 0);
    EXPECT_EQ(view_.Loader, nullptr);
}

}  // namespace
