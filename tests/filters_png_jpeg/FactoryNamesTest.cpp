// Which names the PNG and JPEG factories accept.
#include <memory>

#include <gtest/gtest.h>

#include "filters/GdcJpeg.h"
#include "filters/GdcPng.h"
#include "filters_png_jpeg/JpegFixtures.h"
#include "filters_png_jpeg/PngFixtures.h"
#include "filters_png_jpeg/TestFiles.h"

namespace {

struct NameCase
{
    const char *name;
    bool png, jpeg;
};

TEST(FactoryNames, SubstringIgnoringCase)
{
    GdcPngFactory png;
    GdcJpegFactory jpeg;
    // The dot belongs to the match, so a bare "png" is refused, while "shot.png.bak" passes
    // because the match need not be at the end. ".jpe" contains neither ".jpg" nor ".jpeg". A null
    // name must give false from both factories.
    const NameCase cases[] = {
        {"x.png", true, false},   {"X.PNG", true, false},      {"shot.png.bak", true, false},
        {"x.jpg", false, true},   {"x.jpeg", false, true},     {"Photo.JPeG", false, true},
        {"x.jpe", false, false},  {"png", false, false},       {"x.gif", false, false},
        {nullptr, false, false},
    };
    for (const NameCase &c : cases) {
        EXPECT_EQ(png.CheckFileName(c.name), c.png) << (c.name ? c.name : "null");
        EXPECT_EQ(jpeg.CheckFileName(c.name), c.jpeg) << (c.name ? c.name : "null");
    }
    // The caller owns what NewFilter returns, so the pointers go straight into unique_ptr. The
    // dynamic_cast gives null if a factory made some other kind of filter.
    std::unique_ptr<GFilter> a(png.NewFilter()), b(jpeg.NewFilter());
    EXPECT_NE(dynamic_cast<GdcPng *>(a.get()), nullptr);
    EXPECT_NE(dynamic_cast<GdcJpeg *>(b.get()), nullptr);
}

TEST(FactoryNames, FilterPropertiesAndCapabilities)
{
    GdcPng png;
    GdcJpeg jpeg;
    const struct
    {
        GFilter *filter;
        const char *type, *extension;
    } filters[] = {{&png, "Portable Network Graphic", "PNG"}, {&jpeg, "JPEG", "JPG,JPEG"}};
    for (const auto &f : filters) {
        std::string type, extension;
        EXPECT_TRUE(f.filter->Props.Get("Type", type));
        EXPECT_TRUE(f.filter->Props.Get("Extension", extension));
        EXPECT_EQ(type, f.type);
        EXPECT_EQ(extension, f.extension);
        // Compared for equality rather than tested bit by bit, so an additional capability flag
        // fails here too.
        EXPECT_EQ(f.filter->GetCapabilities(), FILTER_CAP_READ | FILTER_CAP_WRITE);
        // Neither filter has been opened at this point, and a null surface must still end in a
        // plain false.
        EXPECT_FALSE(f.filter->ReadSurface(nullptr));
        EXPECT_FALSE(f.filter->WriteSurface(nullptr));
    }
}

TEST(FactoryNames, RegisteredFactoriesLoadBothFormats)
{
    // The choice rests on the name alone, as the test creates no such files.
    std::unique_ptr<GFilter> png(GFilterFactory::New("a.png")), jpeg(GFilterFactory::New("a.jpeg"));
    EXPECT_NE(dynamic_cast<GdcPng *>(png.get()), nullptr);
    EXPECT_NE(dynamic_cast<GdcJpeg *>(jpeg.get()), nullptr);

    PngImageSpec spec;
    const std::string pngPath = TempPath("loaded.png"), jpegPath = TempPath("loaded.jpg");
    WriteBytes(pngPath, WriteWithLibpng(spec, MakeSamples(spec)));
    JpegSpec jpegSpec;
    WriteBytes(jpegPath, CompressWithLibjpeg(jpegSpec, SmoothPixels(jpegSpec.width, jpegSpec.height, 3)));
    // These files come from libpng and libjpeg, so LoadDC has to get from the path to a decoded
    // surface with real data.
    for (const std::string &path : {pngPath, jpegPath}) {
        std::unique_ptr<GSurface> surface(LoadDC(path.c_str()));
        ASSERT_NE(surface, nullptr) << path;
        EXPECT_EQ(surface->GetBits(), 24);
    }
}

} // namespace
