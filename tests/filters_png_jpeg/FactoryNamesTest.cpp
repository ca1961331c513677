// Which names the PNG and JPEG factories accept.
#include <memory>

#include <gtest/gtest.h>

#include "filters/GdcJpeg.h"
#include "filters/GdcPng.h"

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
    std::unique_ptr<GFilter> a(png.NewFilter()), b(jpeg.NewFilter());
    EXPECT_NE(dynamic_cast<GdcPng *>(a.get()), nullptr);
    EXPECT_NE(dynamic_cast<GdcJpeg *>(b.get()), nullptr);
}

} // namespace
