// Hostile JPEG files: a small file must neither take memory out of
// proportion to its image (at most twice the surface plus 64 MB) nor time
// out of proportion to its size and pixels.
#include <gtest/gtest.h>

#include "PeakHeap.h"
#include "filters/GdcJpeg.h"
#include "filters_png_jpeg/FilterRun.h"
#include "filters_png_jpeg/JpegFixtures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::int64_t MB = 1024 * 1024;

// The marker segments of a file after its SOI, each scan with its coded data.
std::vector<Bytes> Segments(const Bytes &file)
{
    std::vector<Bytes> segments;
    std::size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        const std::uint8_t marker = file[at + 1];
        std::size_t end = marker == 0xD9 ? at + 2 : at + 2 + (std::size_t(file[at + 2]) << 8 | file[at + 3]);
        if (marker == 0xDA) {  // coded data runs to the next marker that is not a stuffed byte or restart
            while (end + 1 < file.size() &&
                   !(file[end] == 0xFF && file[end + 1] != 0 && (file[end + 1] < 0xD0 || file[end + 1] > 0xD7)))
                ++end;
        }
        end = std::min(end, file.size());
        segments.emplace_back(file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(end));
        at = end;
    }
    return segments;
}

Bytes Join(const std::vector<Bytes> &segments)
{
    Bytes file{0xFF, 0xD8};
    for (const Bytes &segment : segments)
        file.insert(file.end(), segment.begin(), segment.end());
    return file;
}

// A comment segment of size bytes in all, to make a file as large as its
// claimed size needs.
Bytes Comment(std::size_t size)
{
    Bytes segment(size, 'x');
    segment[0] = 0xFF;
    segment[1] = 0xFE;
    segment[2] = std::uint8_t((size - 2) >> 8);
    segment[3] = std::uint8_t(size - 2);
    return segment;
}

// The segments of a progressive square image of full-resolution components.
std::vector<Bytes> ProgressiveSegments(int side, J_COLOR_SPACE space)
{
    JpegSpec spec;
    spec.width = spec.height = side;
    spec.input = spec.stored = space;
    spec.progressive = true;
    spec.fullChroma = true;
    return Segments(CompressWithLibjpeg(spec, SmoothPixels(side, side, Components(space))));
}

// A small progressive file whose frame header claims 16384 x 16384, padded
// to 300 KB: libjpeg would keep the coefficients of the whole image, 1.5 GB
// for three full-resolution components.
Bytes HugeProgressive(J_COLOR_SPACE space)
{
    std::vector<Bytes> segments = ProgressiveSegments(64, space);
    for (Bytes &segment : segments)
        if (segment[1] == 0xC2) {
            segment[5] = segment[7] = 0x40;  // height and width 0x4000
            segment[6] = segment[8] = 0;
        }
    for (int i = 0; i < 5; ++i)
        segments.insert(segments.begin(), Comment(60000));
    Bytes file = Join(segments);
    file.resize(file.size() - 100);  // truncated in its last scan
    return file;
}

// A progressive file whose last scan is repeated count times: each repeat is
// a few bytes but a pass over the whole image.
Bytes RepeatedScans(int count)
{
    std::vector<Bytes> segments = ProgressiveSegments(1024, JCS_GRAYSCALE);
    std::size_t last = 0;
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (segments[i][1] == 0xDA)
            last = i;
    segments.insert(segments.begin() + std::ptrdiff_t(last), std::size_t(count), segments[last]);
    return Join(segments);
}

struct Case
{
    const char *name;
    Bytes file;
    int surfaceBytesPerPixel;
    std::int64_t pixels;
    bool ok;
};

TEST(JpegBadInput, MemoryStaysWithinTwiceTheSurfacePlus64MB)
{
    if (!PeakHeap::Available())
        GTEST_SKIP() << "allocations are counted in sanitizer builds";
    JpegSpec big;
    big.width = 1500;
    big.height = 1000;
    big.progressive = true;
    big.fullChroma = true;
    for (const Case &c : {Case{"16384 square progressive colour in 300 KB", HugeProgressive(JCS_RGB), 3,
                               16384LL * 16384, false},
                          Case{"16384 square progressive grey in 300 KB", HugeProgressive(JCS_GRAYSCALE), 1,
                               16384LL * 16384, false},
                          Case{"1500 x 1000 progressive 4:4:4 photo",
                               CompressWithLibjpeg(big, SmoothPixels(big.width, big.height, 3)), 3, 1500LL * 1000,
                               true}}) {
        SCOPED_TRACE(c.name);
        GdcJpeg jpeg;
        GMemDC surface;
        bool ok = false;
        const std::int64_t peak = PeakHeap::Of([&] { ok = ReadThrough(jpeg, c.file, surface, "memory.jpg"); });
        EXPECT_EQ(ok, c.ok);
        EXPECT_LE(peak, 2 * c.surfaceBytesPerPixel * c.pixels + 64 * MB);
    }
}

TEST(JpegBadInput, ManyScansAreRefused)
{
    GdcJpeg few, many;
    GMemDC surface;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(ReadThrough(few, RepeatedScans(20), surface, "scans.jpg"));  // warned of, and read
    EXPECT_FALSE(ReadThrough(many, RepeatedScans(500), surface, "scans.jpg"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    std::string message;
    EXPECT_TRUE(many.Props.Get("errormsg", message));
    EXPECT_EQ(message, "Too many scans");
}

} // namespace
