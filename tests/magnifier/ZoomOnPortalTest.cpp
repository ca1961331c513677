// The magnifier on a Wayland desktop, as the portal hands it the screen: a
// fake ScreenCast portal on a private bus and a real PipeWire daemon that
// carries a picture and pointer positions of the test's own.
#include <memory>
#include <string>

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <gtest/gtest.h>

#include "DesktopSession.h"
#include "FakePortal.h"
#include "FakeScreen.h"
#include "PipeWireProducer.h"
#include "WatchedZoom.h"
#include "gui/GuiTestApp.h"
#include "magnifier/PortalScreenSource.h"
#include "magnifier/Watcher.h"
#include "magnifier/WaylandScreen.h"

namespace
{
constexpr int Width = 320, Height = 240;
constexpr COLOUR Magenta = Rgb24(255, 0, 255);

struct PortalFixture : ::testing::Test
{
    static void SetUpTestSuite() { session = new DesktopSession; }
    static void TearDownTestSuite()
    {
        delete session;
        session = nullptr;
    }

    void SetUp() override
    {
        TestApp();
        ASSERT_TRUE(session->Problem().empty()) << session->Problem();
        WaylandScreen::RestoreToken().clear();
    }

    // The program's own connection to the private bus.
    QDBusConnection ClientBus()
    {
        static int connections = 0;
        return QDBusConnection::connectToBus(QString::fromStdString(session->BusAddress()),
                                             QString("client-%1").arg(++connections));
    }
    std::unique_ptr<FakePortal> Portal(std::uint32_t node = 0)
    {
        auto portal = std::make_unique<FakePortal>(QString::fromStdString(session->BusAddress()),
                                                   QString::fromStdString(session->PipeWireSocket()));
        portal->Node = node;
        return portal;
    }

    // A zoom view, away from nothing: the offscreen platform has no desktop.
    std::unique_ptr<ZoomWindow> ZoomOn(const std::shared_ptr<WaylandScreen> &screen)
    {
        auto window = std::make_unique<ZoomWindow>(GRegion(400, 40, 400 + 160, 40 + 160));
        window->Zoom->SetScreen(std::make_unique<PortalScreenSource>(screen));
        return window;
    }

    static DesktopSession *session;
};
DesktopSession *PortalFixture::session = nullptr;

// The squares round the frame show the picture round (x, y).
void ExpectSquaresRound(const GMemDC &shown, int x, int y)
{
    ASSERT_GT(shown.X(), 0);
    const int hw = (shown.X() + 7) / 8 / 2, hh = (shown.Y() + 7) / 8 / 2;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            EXPECT_EQ(shown.Get24((hw + dx) * 8 + 3, (hh + dy) * 8 + 3), FakeScreen::Pattern(x + dx, y + dy))
                << dx << "," << dy;
    EXPECT_EQ(shown.Get24(hw * 8 - 1, hh * 8 - 1), Rgb24(255, 0, 0));
}

struct MetadataPointer : PortalFixture, ::testing::WithParamInterface<bool>
{
};

TEST_P(MetadataPointer, ShowsThePixelUnderThePointerAndFollowsIt)
{
    PipeWireProducer producer(Width, Height, GetParam());
    producer.MoveCursor(50, 60);
    const std::uint32_t node = producer.WaitForNode(10000);
    ASSERT_NE(node, 0u);
    auto portal = Portal(node);
    ASSERT_TRUE(portal->Registered());

    auto screen = std::make_shared<WaylandScreen>(ClientBus());
    auto window = ZoomOn(screen);
    Watcher watcher([zoom = window->Zoom] { zoom->Invalidate(nullptr, false); },
                    std::make_unique<PortalScreenSource>(screen));
    ASSERT_TRUE(watcher.Run(true));

    const std::string expected = ColourText(FakeScreen::Pattern(50, 60));
    PumpUntil([&] { return window->Label->Name() == expected; });
    ASSERT_EQ(window->Label->Name(), expected);
    ExpectSquaresRound(window->Zoom->Last, 50, 60);
    EXPECT_EQ(portal->Selected.value("cursor_mode").toUInt(), 4u);
    EXPECT_EQ(portal->Selected.value("persist_mode").toUInt(), 2u);

    // The pointer moves one pixel: the watcher sees it in the metadata.
    producer.MoveCursor(51, 60);
    const std::string moved = ColourText(FakeScreen::Pattern(51, 60));
    PumpUntil([&] { return window->Label->Name() == moved; });
    EXPECT_EQ(window->Label->Name(), moved);
    ExpectSquaresRound(window->Zoom->Last, 51, 60);
    watcher.Terminate();
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, MetadataPointer, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "Rgbx" : "Bgrx"; });

TEST_F(PortalFixture, AsksOnceAndKeepsTheTokenForTheNextStart)
{
    PipeWireProducer producer(Width, Height);
    const std::uint32_t node = producer.WaitForNode(10000);
    ASSERT_NE(node, 0u);
    auto portal = Portal(node);
    {
        WaylandScreen first(ClientBus());
        PumpUntil([&] { return first.Now() != WaylandScreen::State::Asking; });
        EXPECT_FALSE(portal->Selected.contains("restore_token"));
    }
    EXPECT_EQ(WaylandScreen::RestoreToken(), "token-from-fake-portal");
    WaylandScreen second(ClientBus());
    PumpUntil([&] { return second.Now() != WaylandScreen::State::Asking; });
    EXPECT_EQ(portal->Selected.value("restore_token").toString(), "token-from-fake-portal");
}

TEST_F(PortalFixture, EmbeddedPointerCentresOnTheLastKnownPointAndSaysSo)
{
    PipeWireProducer producer(Width, Height);
    producer.MoveCursor(5, 5);  // metadata the magnifier did not ask for is not used
    const std::uint32_t node = producer.WaitForNode(10000);
    ASSERT_NE(node, 0u);
    auto portal = Portal(node);
    portal->CursorModes = 1 | 2;
    QCursor::setPos(100, 80);

    auto screen = std::make_shared<WaylandScreen>(ClientBus());
    auto window = ZoomOn(screen);
    const std::string colour = ColourText(FakeScreen::Pattern(100, 80));
    PumpUntil([&] { return window->Label->Name().rfind(colour + " - ", 0) == 0; });
    EXPECT_EQ(portal->Selected.value("cursor_mode").toUInt(), 2u);
    ASSERT_EQ(window->Label->Name().rfind(colour + " - ", 0), 0u) << window->Label->Name();
    EXPECT_NE(window->Label->Name().find("pointer"), std::string::npos);
    ExpectSquaresRound(window->Zoom->Last, 100, 80);
}

// Where the portal says no, or there is none: words, a plain view, no colour.
struct Refusal
{
    const char *At;  // nullptr: no portal on the bus
    uint Response;
};

struct Refused : PortalFixture, ::testing::WithParamInterface<Refusal>
{
};

TEST_P(Refused, SaysScreenReadingIsNotPermitted)
{
    std::unique_ptr<FakePortal> portal;
    if (GetParam().At)
    {
        portal = Portal();
        portal->RefuseAt = GetParam().At;
        portal->Refusal = GetParam().Response;
    }
    auto screen = std::make_shared<WaylandScreen>(ClientBus());
    auto window = ZoomOn(screen);
    PumpUntil([&] { return window->Label->Name() == PortalScreenSource::NotPermitted; });
    EXPECT_EQ(window->Label->Name(), PortalScreenSource::NotPermitted);
    window->Zoom->Invalidate(nullptr, false);
    PumpEvents(50);
    const GMemDC &shown = window->Zoom->Last;
    ASSERT_GT(shown.X(), 0);
    const COLOUR plain = shown.Get24(0, 0);
    EXPECT_NE(plain, Magenta);
    for (int y = 0; y < shown.Y(); y += 7)
        for (int x = 0; x < shown.X(); x += 7)
            ASSERT_EQ(shown.Get24(x, y), plain) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Answers, Refused,
                         ::testing::Values(Refusal{nullptr, 0}, Refusal{"CreateSession", 2},
                                           Refusal{"SelectSources", 1}, Refusal{"Start", 1}, Refusal{"Start", 2}),
                         [](const ::testing::TestParamInfo<Refusal> &info) {
                             return info.param.At ? info.param.At + std::to_string(info.param.Response)
                                                  : std::string("NoPortal");
                         });

// Waits for the fake portal's answer to a call sent now over bus: what the
// program had sent over bus before, the portal has seen, and what the portal
// had sent before, the program has handled.
void RoundTrip(const QDBusConnection &bus)
{
    QDBusPendingCallWatcher ping(bus.asyncCall(QDBusMessage::createMethodCall(
        "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.tarvel.Test", "Ping")));
    bool answered = false;
    QObject::connect(&ping, &QDBusPendingCallWatcher::finished, [&] { answered = true; });
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
}

// A portal that never answers, like a question nobody reads: after the wait
// the page says so in words, the question is taken back, and an answer that
// comes later changes nothing.
struct Silent : PortalFixture, ::testing::WithParamInterface<const char *>
{
};

TEST_P(Silent, GivesUpAfterTheWaitAndSaysScreenReadingIsNotPermitted)
{
    auto portal = Portal();
    portal->SilentAt = GetParam();
    const QDBusConnection bus = ClientBus();
    auto screen = std::make_shared<WaylandScreen>(bus, 1500);
    auto window = ZoomOn(screen);
    EXPECT_EQ(screen->Now(), WaylandScreen::State::Asking);
    PumpUntil([&] { return window->Label->Name() == PortalScreenSource::NotPermitted; });
    ASSERT_EQ(window->Label->Name(), PortalScreenSource::NotPermitted);
    RoundTrip(bus);
    // A request left open is taken back: the portal stops showing its question.
    const bool request = portal->SilentAt != "AvailableCursorModes";
    EXPECT_EQ(!portal->HeldRequest.isEmpty(), request);
    EXPECT_EQ(portal->Closed.contains(portal->HeldRequest), request) << portal->HeldRequest.toStdString();

    portal->AnswerHeld();
    RoundTrip(bus);  // the program has handled the late answer
    RoundTrip(bus);  // and the portal has seen what the program asked then
    QStringList after = portal->Asked.mid(portal->Asked.indexOf(GetParam()));
    after.removeAll("Ping");
    after.removeAll("Close");
    EXPECT_EQ(after.join(",").toStdString(), GetParam());
    EXPECT_EQ(screen->Now(), WaylandScreen::State::Refused);
    EXPECT_EQ(window->Label->Name(), PortalScreenSource::NotPermitted);
}

INSTANTIATE_TEST_SUITE_P(Steps, Silent, ::testing::Values("AvailableCursorModes", "CreateSession", "Start"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return info.param; });
}  // namespace
