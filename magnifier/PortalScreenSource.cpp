/*
 * Answers the magnifier's questions from the shared screen-cast, whose state comes first:
 * positions and pixels are given only while it is streaming. Pointer then takes the stream's
 * cursor or, for one drawn into the picture, the last known point or the centre, while Status puts
 * the same state into words.
 */
#include "magnifier/PortalScreenSource.h"

PortalScreenSource::PortalScreenSource(std::shared_ptr<WaylandScreen> screen) : screen_(std::move(screen))
{
}

PortalScreenSource::~PortalScreenSource()
{
    // Listen hands out ids from 1 up, so 0 means that no listener was set.
    if (listener_)
        screen_->Forget(listener_);
}

bool PortalScreenSource::Pointer(int &x, int &y)
{
    const ScreenFrame &frame = screen_->Frame();
    if (screen_->Now() != WaylandScreen::State::Streaming)
        return false;
    // With a cursor sent apart from the picture, this fails until the first position has arrived.
    if (!screen_->Embedded())
        return frame.Cursor(x, y);
    // The point the program last saw the pointer at, while it lies on the
    // picture; the picture's centre before that.
    int px = 0, py = 0;
    if (lastKnown_.Pointer(px, py) && frame.Contains(px, py))
    {
        x = px;
        y = py;
        return true;
    }
    return frame.Centre(x, y);
}

bool PortalScreenSource::Capture(GSurface &into, int left, int top)
{
    return screen_->Now() == WaylandScreen::State::Streaming && screen_->Frame().Capture(into, left, top);
}

std::string PortalScreenSource::Status()
{
    switch (screen_->Now())
    {
    case WaylandScreen::State::Asking:
        return "Asking the desktop for leave to read the screen";
    case WaylandScreen::State::Refused:
        return NotPermitted;
    case WaylandScreen::State::Ended:
        return "The desktop stopped sending the screen";
    case WaylandScreen::State::Streaming:
        break;
    }
    if (!screen_->Frame().HasPicture())
        return "Waiting for the first picture of the screen";
    return screen_->Embedded() ? "The desktop draws the pointer into the picture: the view centres on the last "
                                 "point known"
                               : "";
}

void PortalScreenSource::OnChange(std::function<void()> changed)
{
    // Listen adds an entry each time, so the earlier one must go or both would run.
    if (listener_)
        screen_->Forget(listener_);
    listener_ = screen_->Listen(std::move(changed));
}
