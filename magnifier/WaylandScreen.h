// The screen of a Wayland desktop, which no program may read directly: asked
// for once through the desktop portal, then read as a PipeWire stream. One
// per program, shared by the zoom view and the pointer watcher.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <QDBusConnection>
#include <QTimer>

#include "magnifier/ScreenFrame.h"

class PipeWireStream;
class PortalScreenCast;

class WaylandScreen
{
public:
    enum class State { Asking, Streaming, Refused, Ended };

    // The portal asks the user, who may take a while to read the question:
    // only a portal that stays silent far longer counts as a refusal.
    static constexpr int AnswerMs = 60000;

    // Asks the portal on bus at once, and takes silence beyond answerMs for
    // a no; call on the user interface thread.
    explicit WaylandScreen(QDBusConnection bus, int answerMs = AnswerMs);
    ~WaylandScreen();

    // The program's one screen, asked for on the session bus when first
    // wanted; the user interface thread only.
    static std::shared_ptr<WaylandScreen> Shared();
    // The token of the last grant, which spares the user the question at the
    // next start; the main window keeps it in the settings file. The user
    // interface thread only.
    static std::string &RestoreToken();

    // Any thread.
    State Now() const;
    // The desktop draws the pointer into the picture and sends no position.
    bool Embedded() const { return embedded_; }
    const ScreenFrame &Frame() const { return *frame_; }

    // Runs changed on the user interface thread whenever the state changes or
    // the first picture arrives, until Forget(id).
    int Listen(std::function<void()> changed);
    void Forget(int id);

private:
    void Granted(int fd, std::uint32_t node, bool embedded);
    void Changed();

    static constexpr int PollMs = 100;

    std::atomic<State> state_{State::Asking};
    std::atomic<bool> pictureCame_{false}, broke_{false};  // raised by the stream's thread
    QTimer poll_;
    std::atomic<bool> embedded_{false};
    std::shared_ptr<ScreenFrame> frame_ = std::make_shared<ScreenFrame>();
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 0;
    std::unique_ptr<PortalScreenCast> portal_;
    std::unique_ptr<PipeWireStream> stream_;
};
