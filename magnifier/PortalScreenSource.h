// The magnifier's pictures from a Wayland desktop's screen-cast: the pointer
// from the stream's metadata, or, where the desktop draws it into the picture,
// the last point the program knew; the page's label says which, and says so
// in words when the desktop does not let the screen be read.
#pragma once

#include <memory>

#include "magnifier/QtScreenSource.h"
#include "magnifier/WaylandScreen.h"

class PortalScreenSource : public ScreenSource
{
public:
    static constexpr const char *NotPermitted = "Screen reading is not permitted on this desktop";

    explicit PortalScreenSource(std::shared_ptr<WaylandScreen> screen);
    ~PortalScreenSource() override;

    int Depth() override { return 32; }
    bool Pointer(int &x, int &y) override;
    bool Capture(GSurface &into, int left, int top) override;
    std::string Status() override;
    void OnChange(std::function<void()> changed) override;

private:
    std::shared_ptr<WaylandScreen> screen_;
    QtScreenSource lastKnown_;
    int listener_ = 0;
};
