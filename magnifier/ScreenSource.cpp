#include "magnifier/ScreenSource.h"

#include <cstdlib>

#include <QGuiApplication>

#include "magnifier/PortalScreenSource.h"
#include "magnifier/QtScreenSource.h"

namespace
{
// X11 programs under a Wayland desktop (XWayland) see only the X11 windows,
// if anything: once a copy fails there, the portal is asked instead. Each
// instance serves one thread: the zoom view's copies the portal on the user
// interface thread; the watcher's, which never copies, keeps reading X11.
class XWaylandScreenSource : public ScreenSource
{
public:
    int Depth() override { return portal_ ? portal_->Depth() : direct_.Depth(); }
    bool Pointer(int &x, int &y) override { return portal_ ? portal_->Pointer(x, y) : direct_.Pointer(x, y); }
    bool Capture(GSurface &into, int left, int top) override
    {
        if (!portal_ && direct_.Capture(into, left, top))
            return true;
        if (!portal_)
        {
            portal_ = std::make_unique<PortalScreenSource>(WaylandScreen::Shared());
            if (changed_)
                portal_->OnChange(changed_);
        }
        return portal_->Capture(into, left, top);
    }
    std::string Status() override { return portal_ ? portal_->Status() : std::string(); }
    void OnChange(std::function<void()> changed) override
    {
        changed_ = changed;
        if (portal_)
            portal_->OnChange(std::move(changed));
    }

private:
    QtScreenSource direct_;
    std::unique_ptr<PortalScreenSource> portal_;  // made and read on the user interface thread
    std::function<void()> changed_;
};
}  // namespace

std::unique_ptr<ScreenSource> MakeScreenSource()
{
    if (QGuiApplication::platformName() == "wayland")
        return std::make_unique<PortalScreenSource>(WaylandScreen::Shared());
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland)
        return std::make_unique<XWaylandScreenSource>();
    return std::make_unique<QtScreenSource>();
}
