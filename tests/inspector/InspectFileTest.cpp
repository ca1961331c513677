// The image-or-stream decision, without a window.
#include "inspector/FileInspection.h"

#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>

#include <filesystem>

#include "inspector/InspectorFiles.h"

namespace
{
class InspectFileTest : public InspectorFolder
{
};

TEST_F(InspectFileTest, GifWrittenByGiflibIsAnImage)
{
    TestGif gif;
    const std::string path = PathOf("bands.gif");
    ASSERT_TRUE(WriteGifWithGiflib(path, gif));

    FileInspection result = InspectFile(path);
    EXPECT_EQ(result.Text, GifText40x30);
    // Fatal checks for the image and its size, because the loops below would otherwise go through
    // a null pointer or read outside the picture.
    ASSERT_NE(result.Image, nullptr);
    ASSERT_EQ(result.Image->X(), 40);
    ASSERT_EQ(result.Image->Y(), 30);
    for (int y = 0; y < 30; ++y)
    {
        // ColourAt gives the colour the writer chose: at (25, 10) the index is (2 + 1) % 4 = 3,
        // which is Rgb24(250, 220, 0).
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(result.Image->Get24(x, y), gif.ColourAt(x, y)) << x << ", " << y;
    }
}

TEST_F(InspectFileTest, PngWrittenByQtIsAnImageWithItsPixels)
{
    QImage written(7, 5, QImage::Format_RGB888);
    for (int y = 0; y < 5; ++y)
    {
        // The largest values are 6 * 30 = 180 and 4 * 50 = 200, so nothing exceeds a byte. Red
        // follows x and green follows y, so swapped axes or channels would show. PNG is lossless,
        // which allows an exact comparison.
        for (int x = 0; x < 7; ++x)
            written.setPixelColor(x, y, QColor(x * 30, y * 50, 77));
    }
    const std::string path = PathOf("small.png");
    ASSERT_TRUE(written.save(QString::fromStdString(path), "PNG"));

    FileInspection result = InspectFile(path);
    ASSERT_NE(result.Image, nullptr);
    // The depth is taken from the decoded image, so the test checks that text and image agree
    // without fixing a certain depth.
    EXPECT_EQ(result.Text, "Type: Portable Network Graphic\nSize: 7 x 5\nBit depth: " +
                               std::to_string(result.Image->GetBits()) + "\n");
    for (int y = 0; y < 5; ++y)
    {
        for (int x = 0; x < 7; ++x)
            EXPECT_EQ(result.Image->Get24(x, y), Rgb24(x * 30, y * 50, 77)) << x << ", " << y;
    }
}

TEST_F(InspectFileTest, StreamsAreRecognisedWhateverTheName)
{
    // An image extension only picks the filter; what the file holds decides.
    for (const char *name : {"song.mp3", "song.gif", "song"})
    {
        SCOPED_TRACE(name);
        // The same 40 frames go under each name, so a differing result could come from the name
        // alone.
        WriteBytes(PathOf(name), Mp3Stream(40));
        FileInspection result = InspectFile(PathOf(name));
        EXPECT_EQ(result.Text, Mp3Text40);
        EXPECT_EQ(result.Image, nullptr);
    }
}

TEST_F(InspectFileTest, UnknownContentIsUnknownType)
{
    struct Case
    {
        const char *name;
        std::vector<std::uint8_t> bytes;
    };
    const std::string text = "just some text\n";
    // Each case fails in its own way: plain text under an image name, no bytes at all, a GIF that
    // ends after its width (40, 0 is 40 with the low byte first), and three MP3 frames, too few to
    // count as a stream although 40 do.
    const Case cases[] = {
        {"a.gif", std::vector<std::uint8_t>(text.begin(), text.end())},
        {"empty.png", {}},
        {"header-only.gif", {'G', 'I', 'F', '8', '9', 'a', 40, 0}},
        {"three-frames.mp3", Mp3Stream(3)},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteBytes(PathOf(c.name), c.bytes);
        FileInspection result = InspectFile(PathOf(c.name));
        EXPECT_EQ(result.Text, "Unknown type");
        EXPECT_EQ(result.Image, nullptr);
    }
}

TEST_F(InspectFileTest, WhatIsNotARegularFileIsUnknownType)
{
    std::filesystem::create_directory(PathOf("folder.gif"));
    // Checked, because a pipe that was not made would pass below as a missing file and prove
    // nothing.
    ASSERT_EQ(mkfifo(PathOf("pipe.gif").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(PathOf("pipe.mp3").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(PathOf("pipe").c_str(), 0600), 0);
    // The pipes have no writer: reading one would block for ever.
    for (const char *name : {"folder.gif", "pipe.gif", "pipe.mp3", "pipe", "missing.gif", "/dev/zero"})
    {
        SCOPED_TRACE(name);
        // PathOf joins with the path operator /, which drops the folder when the name is absolute.
        // So /dev/zero is the real device, whose data never ends, while missing.gif is a name in
        // the folder that nobody created.
        FileInspection result = InspectFile(PathOf(name));
        EXPECT_EQ(result.Text, "Unknown type");
        EXPECT_EQ(result.Image, nullptr);
    }
}
}  // namespace
