// The loader filling a view from a real folder: order, what is dropped, the
// figures of each thumbnail, reduced JPEG reads, and stopping mid-decode.
#include "thumbs/GThumbLoader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ThumbFiles.h"
#include "thumbs/GThumbView.h"
#include "thumbs/ThumbListing.h"
#include "zul/core/GFilter.h"
#include "zul/core/GSurface.h"
#include "zul/gui/GdcDevice.h"

namespace {

class Loader : public ThumbFolder
{
protected:
    // Loads folder into the view and waits until the loader says it is done.
    void Load(const std::string &folder)
    {
        view_.OpenFolder(folder.c_str());
        ASSERT_TRUE(WaitUntil([this] { return view_.Loader == nullptr; }));
    }

    std::vector<std::string> Names()
    {
        std::lock_guard lock(view_.Share()->Lock);
        std::vector<std::string> names;
        for (const auto &thumb : view_.Thumbs)
            names.push_back(thumb->FileName());
        return names;
    }

    GThumbView view_{nullptr};
};

TEST_F(Loader, SortsByNameIgnoringCaseAndDropsWhatIsNoImage)
{
    ASSERT_TRUE(WriteImage(dir_ / "pics/b.png", 20, 10));
    ASSERT_TRUE(WriteImage(dir_ / "pics/A.jpg", 30, 30, "JPEG"));
    ASSERT_TRUE(WriteImage(dir_ / "pics/C.PNG", 5, 5));
    dir_.Write("pics/c.txt", "text");
    dir_.Write("pics/d.png", "not a png at all");
    ASSERT_TRUE(WriteImage(dir_ / "pics/sub/e.png", 5, 5));
    // Named like images, never opened: reading them would block the loader for good.
    ASSERT_EQ(::mkfifo((dir_ / "pics/a-fifo.png").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir_ / "pics/B-fifo.gif").c_str(), 0600), 0);
    Load(dir_ / "pics");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.jpg", "b.png", "C.PNG"}));
}

TEST_F(Loader, ListsTheFilesAFilterTakesByTheirFirstBytes)
{
    ASSERT_TRUE(WriteImage(dir_ / "pics/a.png", 8, 8));
    ASSERT_TRUE(WriteImage(dir_ / "pics/b.jpg", 8, 8, "JPEG"));
    // The other formats as ImageMagick writes them.
    for (const char *name : {"c.gif", "d.tif", "e.pcx", "f.tga"}) {
        const std::string command = "convert -size 8x8 xc:#336699 -type TrueColor -compress none " + dir_ / "pics/" + name;
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    std::filesystem::copy_file(dir_ / "pics/b.jpg", dir_ / "pics/g.png");  // a JPEG named as PNG
    dir_.Write("pics/h.png", "");
    dir_.Write("pics/i.png", std::string("\x89PNG", 4));  // cut inside the signature
    dir_.Write("pics/j.gif", "GIF87");
    dir_.Write("pics/k.tga", std::string(18, '\0'));  // no image type
    std::vector<std::string> expected;
    for (const char *name : {"a.png", "b.jpg", "c.gif", "d.tif", "e.pcx", "f.tga"})
        expected.push_back(dir_ / "pics/" + name);
    ThumbListing listing(dir_ / "pics");
    listing.Check([] { return false; });
    listing.WaitChecked();
    EXPECT_EQ(listing.Images(), expected);
}

TEST_F(Loader, KeepsTheFiguresOfTheFullImage)
{
    ASSERT_TRUE(WriteImage(dir_ / "pics/photo.jpg", 1600, 1200, "JPEG"));
    ASSERT_TRUE(WriteImage(dir_ / "pics/shot.png", 200, 100));
    Load(dir_ / "pics");
    std::lock_guard lock(view_.Share()->Lock);
    ASSERT_EQ(view_.Thumbs.size(), 2u);
    const GThumb &photo = *view_.Thumbs[0];
    EXPECT_EQ(photo.ImageX, 1600);
    EXPECT_EQ(photo.ImageY, 1200);
    EXPECT_EQ(photo.ImageBits, 24);
    EXPECT_EQ(photo.FileBytes, std::int64_t(std::filesystem::file_size(dir_ / "pics/photo.jpg")));
    // Pictures are packed in the order they are made, which threads decide.
    EXPECT_EQ(photo.Source.X(), 96);
    EXPECT_EQ(photo.Source.Y(), 72);
    const GThumb &shot = *view_.Thumbs[1];
    EXPECT_EQ(shot.Source.X(), 96);
    EXPECT_EQ(shot.Source.Y(), 48);
    EXPECT_EQ(shot.Source.x1, photo.Source.x1 == 0 ? 96 : 0);
    EXPECT_EQ(shot.Strip, photo.Strip);
    EXPECT_EQ(shot.Image, nullptr) << "the picture lives in the strip";
    // The PNG is lossless: nearest-neighbour pixels are the file's.
    EXPECT_EQ(shot.Strip->Get24(shot.Source.x1 + 50, 20), PatternAt(int(50 / 0.48), int(20 / 0.48)));
}

TEST_F(Loader, AnUnreadableFolderGivesAnEmptyView)
{
    Load(dir_ / "no such folder");
    EXPECT_TRUE(Names().empty());
}

struct ReducedCase
{
    int w, h;
    int readW, readH;  // the surface JPEG delivers for a 96-pixel thumbnail
};

class JpegReduced : public ThumbFolder, public testing::WithParamInterface<ReducedCase>
{
};

TEST_P(JpegReduced, ReadsAtTheSmallestScaleKeepingTwiceTheThumbnail)
{
    const ReducedCase c = GetParam();
    const std::string path = dir_ / "image.jpg";
    ASSERT_TRUE(WriteImage(path, c.w, c.h, "JPEG"));
    int fullX = 0, fullY = 0;
    std::unique_ptr<GSurface> image(LoadDC(path.c_str(), ThumbSize, fullX, fullY));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->X(), c.readW);
    EXPECT_EQ(image->Y(), c.readH);
    EXPECT_EQ(fullX, c.w);
    EXPECT_EQ(fullY, c.h);
    std::unique_ptr<GSurface> whole(LoadDC(path.c_str()));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->X(), c.w) << "without the request the image is read whole";
}

INSTANTIATE_TEST_SUITE_P(Cases, JpegReduced,
                         testing::Values(ReducedCase{3200, 2400, 400, 300}, ReducedCase{1600, 1200, 400, 300}, ReducedCase{1000, 800, 250, 200},
                                         ReducedCase{400, 400, 200, 200}, ReducedCase{383, 1000, 383, 1000},
                                         ReducedCase{150, 100, 150, 100}));

TEST_F(Loader, ANewFolderWhileABigImageIsReadClearsAtOnceAndKeepsOldThumbnailsOut)
{
    // 30 megapixels of PNG take a while to decode: the old loader is in the
    // middle of it when the new folder comes, and the new one is busy with
    // its own first image when the view is looked at. The view shows two
    // cells, whose pictures come with the cells: the big one is not among them.
    ASSERT_TRUE(WriteImage(dir_ / "old/a.png", 10, 10));
    ASSERT_TRUE(WriteImage(dir_ / "old/b.png", 10, 10));
    ASSERT_TRUE(WriteImage(dir_ / "old/big.png", 6400, 4800));
    ASSERT_TRUE(WriteImage(dir_ / "old/c.png", 10, 10));
    ASSERT_TRUE(WriteImage(dir_ / "new/m.png", 2000, 1500));
    ASSERT_TRUE(WriteImage(dir_ / "new/x.png", 10, 10));
    GMemDC surface;
    ASSERT_TRUE(SizeView(view_, surface, ThumbCellWidth, ThumbCellHeight));
    ASSERT_EQ(view_.FirstScreenCells(), 2u);
    view_.OpenFolder((dir_ / "old").c_str());
    // Every cell is listed at once, the small pictures made; the new folder
    // comes once a thread has taken the big one.
    ASSERT_TRUE(WaitUntil([this] {
        std::lock_guard lock(view_.Share()->Lock);
        return view_.Thumbs.size() == 4 && view_.Thumbs[0]->State == ThumbState::MADE &&
               view_.Thumbs[2]->State == ThumbState::MAKING;
    }));

    view_.OpenFolder((dir_ / "new").c_str());
    EXPECT_TRUE(Names().empty()) << "the view clears at once";
    EXPECT_EQ(GThumbLoader::Alive(), 2) << "nobody waited for the old loader's decode";
    ASSERT_TRUE(WaitUntil([] { return GThumbLoader::Alive() == 0; }));
    WaitUntil([] { return false; }, 50);  // late messages of the old loader, if any
    EXPECT_EQ(Names(), (std::vector<std::string>{"m.png", "x.png"}));
    EXPECT_EQ(view_.Loader, nullptr);
}

TEST_F(Loader, AViewTakingItsLockWhileAScreenExistsStillGetsEveryThumbnail)
{
    // The program has a screen device; a strip's depth asked of it from the
    // loader, under the lock that a paint waits for, would never come back.
    GdcDevice screen;
    for (const char *name : {"a.png", "b.png", "c.png", "d.png"})
        ASSERT_TRUE(WriteImage(dir_ / (std::string("pics/") + name), 40, 30));
    view_.OpenFolder((dir_ / "pics").c_str());
    ASSERT_TRUE(WaitUntil([this] { return Names().size() == 4 && view_.Loader == nullptr; }));
}

TEST_F(Loader, DestroyingTheViewMidLoadLeavesTheLoaderToEndAlone)
{
    ASSERT_TRUE(WriteImage(dir_ / "old/a.png", 10, 10));
    ASSERT_TRUE(WriteImage(dir_ / "old/b.png", 10, 10));
    ASSERT_TRUE(WriteImage(dir_ / "old/big.png", 6400, 4800));
    {
        // Two cells in view: the big picture is made after the cells come.
        GThumbView view(nullptr);
        GMemDC surface;
        ASSERT_TRUE(SizeView(view, surface, ThumbCellWidth, ThumbCellHeight));
        view.OpenFolder((dir_ / "old").c_str());
        ASSERT_TRUE(WaitUntil([&view] {
            std::lock_guard lock(view.Share()->Lock);
            return !view.Thumbs.empty();
        }));
    }
    EXPECT_TRUE(WaitUntil([] { return GThumbLoader::Alive() == 0; }));
}

}  // namespace
