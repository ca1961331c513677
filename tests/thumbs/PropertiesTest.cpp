// The text of "Properties", with sizes past 32 bits.
#include "thumbs/GThumb.h"

#include <gtest/gtest.h>

namespace {

TEST(ThumbProperties, ShowTheFiguresOfTheFullImageAndItsRealSize)
{
    GThumb thumb(nullptr, "/photos/holiday/IMG_0001.JPG.missing");
    thumb.ImageX = 640;
    thumb.ImageY = 480;
    thumb.ImageBits = 8;
    // Five times 2^30 bytes needs 33 bits; cut to 32 bits it would be 2^30, and the text would say
    // 1.0 GB.
    thumb.FileBytes = std::int64_t(5) << 30;
    EXPECT_EQ(thumb.Properties(), "File: /photos/holiday/IMG_0001.JPG.missing\nDimensions: 640 x 480\nDepth: 8 bits\n"
                                  "File Size: 5.0 GB");
    EXPECT_EQ(thumb.FileName(), "IMG_0001.JPG.missing");
}

TEST(ThumbProperties, AFormatInTheNameIsShownAsItStands)
{
    GThumb thumb(nullptr, "/tmp/%s%n%99999999d.png");
    // The first 30 characters are exactly the "File:" line with its newline: 6 for the label, 23
    // for the path and 1.
    EXPECT_EQ(thumb.Properties().substr(0, 30), "File: /tmp/%s%n%99999999d.png\n");
}

}  // namespace
