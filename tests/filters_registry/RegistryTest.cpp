// The factories register themselves before main, in a fixed order, although
// this program names no filter symbol: the static-library link must keep them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zul/core/GFilter.h"

namespace {

// Takes ownership of the filter and deletes it. A null filter gives an empty string, which the
// name table below uses to mean that no filter was chosen.
std::string TypeOf(GFilter *filter)
{
    std::unique_ptr<GFilter> owned(filter);
    std::string type;
    if (owned)
        owned->Props.Get("Type", type);
    return type;
}

TEST(FilterRegistry, FactoriesComeInTheFixedOrder)
{
    const std::vector<std::string> order = {"Graphics Interchange Format", "JPEG", "PCX",
                                            "Portable Network Graphic", "Targa", "TIFF"};
    std::vector<std::string> registered;
    // Registered returns null past the last factory, which ends the loop. Comparing whole vectors
    // then also catches a missing, extra or repeated factory.
    for (int i = 0; GFilterFactory *factory = GFilterFactory::Registered(i); ++i)
        registered.push_back(TypeOf(factory->NewFilter()));
    EXPECT_EQ(registered, order);
    EXPECT_EQ(GFilterFactory::Registered(-1), nullptr);
}

TEST(FilterRegistry, NameChoosesTheFilter)
{
    struct Case
    {
        const char *name;
        const char *type;  // empty: no filter
    };
    // Case does not matter, and the extension may stand anywhere in the name, as in photo.gif.bak,
    // but needs its dot: plain "gif" finds nothing. Where two extensions occur, registration order
    // decides, not position: a.png.jpg goes to JPEG, which is registered before PNG.
    const Case cases[] = {
        {"PHOTO.GIF", "Graphics Interchange Format"},
        {"photo.Gif", "Graphics Interchange Format"},
        {"/home/me/photo.gif.bak", "Graphics Interchange Format"},
        {"a.gif.png", "Graphics Interchange Format"},  // the first registered factory wins
        {"a.png.gif", "Graphics Interchange Format"},
        {"a.png.jpg", "JPEG"},
        {"x.jpg", "JPEG"},
        {"x.JPEG", "JPEG"},
        {"x.pcx", "PCX"},
        {"x.png", "Portable Network Graphic"},
        {"x.tga", "Targa"},
        {"x.tif", "TIFF"},
        {"x.Tiff", "TIFF"},
        {"photo", ""},
        {"", ""},
        {"gif", ""},
        {nullptr, ""},
    };
    // The null name is a case of its own, so the message needs a substitute text for it.
    for (const Case &c : cases)
        EXPECT_EQ(TypeOf(GFilterFactory::New(c.name)), c.type) << (c.name ? c.name : "(null)");
}

TEST(FilterRegistry, EveryFilterCarriesTypeAndExtension)
{
    for (int i = 0; GFilterFactory *factory = GFilterFactory::Registered(i); ++i) {
        // Owned here so that the filter is deleted even when an ASSERT leaves the test early.
        std::unique_ptr<GFilter> filter(factory->NewFilter());
        ASSERT_TRUE(filter);
        std::string type, extension;
        EXPECT_TRUE(filter->Props.Get("Type", type));
        EXPECT_TRUE(filter->Props.Get("Extension", extension));
        EXPECT_FALSE(factory->CheckFileName(nullptr));
        // No file has been opened and the surface is null: each filter must answer false to both
        // calls.
        EXPECT_FALSE(filter->ReadSurface(nullptr)) << type;
        EXPECT_FALSE(filter->WriteSurface(nullptr)) << type;
    }
}

}  // namespace
