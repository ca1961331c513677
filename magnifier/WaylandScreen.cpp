/*
 * Turns the portal's answer into a running stream and tells the listeners. The constructor asks; a
 * grant leads to Granted, which starts the stream and the timer that watches its flags. Other
 * threads may read the atomic state and the locked frame, while the listeners and the timer belong
 * to the user interface thread.
 */
#include "magnifier/WaylandScreen.h"

#include "magnifier/PipeWireStream.h"
#include "magnifier/PortalScreenCast.h"

WaylandScreen::WaylandScreen(QDBusConnection bus, int answerMs)
    : portal_(std::make_unique<PortalScreenCast>(std::move(bus), answerMs))
{
    portal_->Ask(
        RestoreToken(),
        [this](PortalScreenCast::Grant grant) {
            // A grant without a token leaves the earlier one in place.
            if (!grant.RestoreToken.empty())
                RestoreToken() = grant.RestoreToken;
            Granted(grant.Fd, grant.Node, grant.CursorMode != PortalScreenCast::CursorMetadata);
        },
        [this] {
            state_ = State::Refused;
            Changed();
        });
}

WaylandScreen::~WaylandScreen()
{
    // The stream's thread stops before the flags it raises go.
    stream_.reset();
}

std::shared_ptr<WaylandScreen> WaylandScreen::Shared()
{
    // Held weakly: the screen goes with its last user, and the next call asks the portal anew.
    static std::weak_ptr<WaylandScreen> shared;
    std::shared_ptr<WaylandScreen> screen = shared.lock();
    if (!screen)
    {
        screen = std::make_shared<WaylandScreen>(QDBusConnection::sessionBus());
        shared = screen;
    }
    return screen;
}

std::string &WaylandScreen::RestoreToken()
{
    static std::string token;
    return token;
}

WaylandScreen::State WaylandScreen::Now() const
{
    return state_;
}

int WaylandScreen::Listen(std::function<void()> changed)
{
    listeners_[++nextListener_] = std::move(changed);
    return nextListener_;
}

void WaylandScreen::Forget(int id)
{
    listeners_.erase(id);
}

void WaylandScreen::Granted(int fd, std::uint32_t node, bool embedded)
{
    // Set before the state turns to Streaming, so a thread that sees Streaming also sees the right
    // pointer mode.
    embedded_ = embedded;
    // The stream's thread only raises flags; the user interface thread looks
    // at them as often as the watcher reads the pointer.
    stream_ = std::make_unique<PipeWireStream>(frame_, [this] { pictureCame_ = true; }, [this] { broke_ = true; });
    state_ = stream_->Start(fd, node) ? State::Streaming : State::Ended;
    QObject::connect(&poll_, &QTimer::timeout, [this] {
        // The exchange clears the flag as it reads it, so several raises between two ticks cause
        // one call.
        if (broke_.exchange(false))
        {
            state_ = State::Ended;
            poll_.stop();
            Changed();
        }
        else if (pictureCame_.exchange(false))
            Changed();
    });
    if (state_ == State::Streaming)
        poll_.start(PollMs);
    Changed();
}

void WaylandScreen::Changed()
{
    // A listener may forget itself while it runs.
    std::map<int, std::function<void()>> listeners = listeners_;
    for (auto &[id, changed] : listeners)
        changed();
}
