// Packing thumbnails into the view's 2880 x 96 strips.
#include "thumbs/GThumbView.h"

#include <gtest/gtest.h>

#include "ThumbFiles.h"
#include "zul/core/GSurface.h"

namespace {

class Strips : public ThumbFolder
{
protected:
    // Adds a w x h picture of one colour; the place it got.
    bool Add(int w, int h, GSurface *&strip, GRegion &source, COLOUR colour = 0x123456)
    {
        GMemDC image(w, h, 24);
        image.Colour(colour, 24);
        image.Rectangle();
        // Held only for the call, so a test can call Add repeatedly. Tests that call AddToStrip
        // themselves take the lock first.
        std::lock_guard lock(view_.Share()->Lock);
        return view_.AddToStrip(&image, strip, &source);
    }

    GThumbView view_{nullptr};
};

TEST_F(Strips, ThirtyFullWidthThumbnailsFillOneStripAndTheNextStartsAnother)
{
    GSurface *strip = nullptr;
    GRegion source;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(Add(96, 72, strip, source));
        // Region ends are inclusive: thumbnail 29 covers columns 2784 to 2879, the last ones of
        // the strip.
        EXPECT_EQ(source, GRegion(i * 96, 0, i * 96 + 95, 71));
    }
    EXPECT_EQ(view_.Strips.size(), 1u);
    EXPECT_EQ(view_.StripUsed, 2880);
    GSurface *first = strip;
    EXPECT_EQ(first->X(), 2880);
    EXPECT_EQ(first->Y(), 96);
    EXPECT_GE(first->GetBits(), 16);

    ASSERT_TRUE(Add(96, 96, strip, source));
    // 2880 + 96 would pass the end of the first strip, so a second one is made and StripUsed
    // counts from 0 again.
    EXPECT_EQ(view_.Strips.size(), 2u);
    EXPECT_NE(strip, first);
    EXPECT_EQ(source, GRegion(0, 0, 95, 95));
    EXPECT_EQ(view_.StripUsed, 96);
}

TEST_F(Strips, PixelsLandAtTheirPlaceAndNarrowOnesPackTightly)
{
    GSurface *strip = nullptr;
    GRegion a, b;
    ASSERT_TRUE(Add(40, 96, strip, a, 0x0000FF));
    ASSERT_TRUE(Add(96, 48, strip, b, 0x00FF00));
    // The second picture starts right after the 40 columns of the first and ends at 40 + 96 - 1 =
    // 135; it is not moved to a multiple of 96.
    EXPECT_EQ(b, GRegion(40, 0, 135, 47));
    // The corners on both sides of the seam at column 40 show that neither picture overwrites the
    // other.
    EXPECT_EQ(strip->Get24(39, 95), 0x0000FFu);
    EXPECT_EQ(strip->Get24(40, 0), 0x00FF00u);
    EXPECT_EQ(strip->Get24(135, 47), 0x00FF00u);
    EXPECT_EQ(strip->Get24(136, 0), 0u) << "columns past the used ones stay empty";
}

TEST_F(Strips, AnEmptyPictureTakesNoColumns)
{
    GSurface *strip = nullptr;
    GRegion source;
    ASSERT_TRUE(Add(10, 10, strip, source));
    GMemDC empty;
    // Taken only now because Add above takes the same lock itself.
    std::lock_guard lock(view_.Share()->Lock);
    ASSERT_TRUE(view_.AddToStrip(&empty, strip, &source));
    // An empty picture is still a success: the caller gets true with an invalid region, and the
    // used columns stay at 10.
    EXPECT_FALSE(source.Valid());
    EXPECT_EQ(view_.StripUsed, 10);
}

TEST_F(Strips, MissingImageOrRegionChangesNothing)
{
    GSurface *strip = nullptr;
    GRegion source;
    GMemDC image(10, 10, 24);
    std::lock_guard lock(view_.Share()->Lock);
    EXPECT_FALSE(view_.AddToStrip(nullptr, strip, &source));
    EXPECT_FALSE(view_.AddToStrip(&image, strip, nullptr));
    // A refused call must neither set the caller's pointer nor leave a new strip behind.
    EXPECT_EQ(strip, nullptr);
    EXPECT_TRUE(view_.Strips.empty());
}

TEST_F(Strips, ClearingForgetsTheStrips)
{
    GSurface *strip = nullptr;
    GRegion source;
    ASSERT_TRUE(Add(96, 96, strip, source));
    // The list, the current strip and the used columns have to be reset together. If StripUsed
    // stayed at 96, the next thumbnail would start at column 96 instead of 0.
    view_.Clear();
    EXPECT_TRUE(view_.Strips.empty());
    EXPECT_EQ(view_.CurStrip, nullptr);
    EXPECT_EQ(view_.StripUsed, 0);
    ASSERT_TRUE(Add(96, 96, strip, source));
    EXPECT_EQ(source.x1, 0) << "the next thumbnail starts a new strip";
}

}  // namespace
