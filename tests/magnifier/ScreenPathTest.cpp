// Which way the magnifier reads the screen, from the Qt platform and the
// names of its screens: X11 directly, Wayland (native or XWayland) through
// the portal.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "magnifier/ScreenSource.h"

namespace
{
struct Desktop
{
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char *Name;
    std::string Platform;
    std::vector<std::string> Screens;
    ScreenPath Path;
};

struct ChoosesThePath : ::testing::TestWithParam<Desktop>
{
};

TEST_P(ChoosesThePath, ForTheDesktop)
{
    EXPECT_EQ(ChooseScreenPath(GetParam().Platform, GetParam().Screens), GetParam().Path);
}

// On a Wayland platform the portal is chosen whatever the screens are called, even when the list
// is still empty. On xcb the screen names decide: XWAYLAND0 means the portal, while DP-1 or a bare
// display name means direct reading. The offscreen row with XWAYLAND0 pins down that the name
// counts for nothing without xcb, and the last row that an empty platform falls back to Direct.
INSTANTIATE_TEST_SUITE_P(
    Desktops, ChoosesThePath,
    ::testing::Values(Desktop{"NativeWayland", "wayland", {"eDP-1"}, ScreenPath::Portal},
                      Desktop{"NativeWaylandEgl", "wayland-egl", {"HEADLESS-1"}, ScreenPath::Portal},
                      Desktop{"NativeWaylandNoScreenYet", "wayland", {}, ScreenPath::Portal},
                      Desktop{"XWayland", "xcb", {"XWAYLAND0"}, ScreenPath::Portal},
                      Desktop{"XWaylandSecondMonitor", "xcb", {"XWAYLAND0", "XWAYLAND1"}, ScreenPath::Portal},
                      Desktop{"XorgMonitors", "xcb", {"DP-1", "HDMI-1"}, ScreenPath::Direct},
                      Desktop{"Xvfb", "xcb", {"screen"}, ScreenPath::Direct},
                      Desktop{"XWithoutRandr", "xcb", {":99.0"}, ScreenPath::Direct},
                      Desktop{"OutputNamedLikeXWaylandElsewhere", "offscreen", {"XWAYLAND0"}, ScreenPath::Direct},
                      Desktop{"Offscreen", "offscreen", {"offscreen"}, ScreenPath::Direct},
                      Desktop{"NoApplication", "", {}, ScreenPath::Direct}),
    [](const ::testing::TestParamInfo<Desktop> &info) { return info.param.Name; });
}  // namespace
