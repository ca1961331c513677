/*
 * Asks the desktop portal over D-Bus for a monitor's screen cast and hands the caller a PipeWire
 * descriptor and node. The steps run one after another: cursor modes, session, sources, start,
 * remote. The middle three go through Request, whose real answer is a signal that OnResponse
 * matches to step_; the first and last are plain calls answered through Watch. One deadline spans
 * the whole exchange, and its timer being active marks the request as unsettled. Deliver and
 * Refuse end it, both through Settle.
 */
#include "magnifier/PortalScreenCast.h"

#include <unistd.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>

namespace
{
const QString Service = "org.freedesktop.portal.Desktop";
const QString Path = "/org/freedesktop/portal/desktop";
const QString ScreenCast = "org.freedesktop.portal.ScreenCast";
constexpr std::uint32_t SourceMonitor = 1;
constexpr std::uint32_t PersistUntilRevoked = 2;

// The first stream's node in a Start response's a(ua{sv}).
bool FirstNode(const QVariant &streams, std::uint32_t &node)
{
    if (!streams.canConvert<QDBusArgument>())
        return false;
    const QDBusArgument list = streams.value<QDBusArgument>();
    if (list.currentType() != QDBusArgument::ArrayType)
        return false;
    // The first id is kept and the remaining entries are still read, so that the loop reaches the
    // array's end: streams 42 and 57 give node 42.
    bool found = false;
    list.beginArray();
    while (!list.atEnd())
    {
        uint id = 0;
        QVariantMap properties;
        list.beginStructure();
        list >> id >> properties;
        list.endStructure();
        if (!found)
            node = id;
        found = true;
    }
    list.endArray();
    return found;
}
}  // namespace

PortalScreenCast::PortalScreenCast(QDBusConnection bus, int answerMs) : bus_(std::move(bus))
{
    deadline_.setSingleShot(true);
    deadline_.setInterval(answerMs);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        // Withdraw comes first: it needs step_, which Refuse clears through Settle.
        Withdraw();
        Refuse();
    });
}

PortalScreenCast::~PortalScreenCast()
{
    // The session is closed here even after a successful grant, so the object has to live as long
    // as the cast is wanted.
    Withdraw();
    if (!session_.isEmpty())
        bus_.asyncCall(QDBusMessage::createMethodCall(Service, session_, "org.freedesktop.portal.Session", "Close"));
    if (grant_.Fd >= 0)
        close(grant_.Fd);
}

void PortalScreenCast::Ask(const std::string &restoreToken, std::function<void(Grant)> granted,
                           std::function<void()> refused)
{
    restoreToken_ = restoreToken;
    granted_ = std::move(granted);
    refused_ = std::move(refused);
    // Started before any call is made, because Watch drops replies while the timer is inactive.
    deadline_.start();
    if (!bus_.isConnected())
    {
        Refuse();
        return;
    }
    AskCursorModes();
}

void PortalScreenCast::Watch(const QDBusPendingCall &call, std::function<void(const QDBusMessage &)> answered)
{
    // The watcher is a child of this object, so a reply still pending at destruction calls
    // nothing.
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, answered](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (!deadline_.isActive())
            return;  // settled already: a late answer changes nothing
        const QDBusMessage reply = w->reply();
        if (reply.type() == QDBusMessage::ErrorMessage)
            Refuse();
        else
            answered(reply);
    });
}

void PortalScreenCast::AskCursorModes()
{
    QDBusMessage get =
        QDBusMessage::createMethodCall(Service, Path, "org.freedesktop.DBus.Properties", "Get");
    get << ScreenCast << QString("AvailableCursorModes");
    // A desktop without the portal answers with an error at once.
    Watch(bus_.asyncCall(get), [this](const QDBusMessage &reply) {
        // An empty or unexpected reply converts to 0, which selects CursorEmbedded.
        const uint modes = reply.arguments().value(0).value<QDBusVariant>().variant().toUInt();
        grant_.CursorMode = (modes & CursorMetadata) ? CursorMetadata : CursorEmbedded;
        CreateSession();
    });
}

void PortalScreenCast::Request(Step step, const QString &method, QList<QVariant> args, QVariantMap options)
{
    // The counter gives each request its own token, and so its own path. For bus name ":1.42",
    // process 4321 and counter 3 the path ends in "/request/1_42/tarvel4321_3".
    const QString token = QString("tarvel%1_%2").arg(getpid()).arg(++tokens_);
    options["handle_token"] = token;
    // The answer comes as a signal on a path known in advance: listen before asking.
    QString sender = bus_.baseService().mid(1);
    sender.replace('.', '_');
    requestPath_ = Path + "/request/" + sender + "/" + token;
    bus_.connect(Service, requestPath_, "org.freedesktop.portal.Request", "Response", this,
                 SLOT(OnResponse(uint, QVariantMap)));
    step_ = step;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, ScreenCast, method);
    args << options;
    call.setArguments(args);
    // The reply itself is ignored, as the result comes with the signal; Watch is used for its
    // error handling, which refuses.
    Watch(bus_.asyncCall(call), [](const QDBusMessage &) {});
}

void PortalScreenCast::CreateSession()
{
    Request(Step::CreateSession, "CreateSession", {},
            {{"session_handle_token", QString("tarvel%1").arg(getpid())}});
}

void PortalScreenCast::SelectSources()
{
    QVariantMap options{{"types", uint(SourceMonitor)},
                        {"multiple", false},
                        {"cursor_mode", uint(grant_.CursorMode)},
                        {"persist_mode", uint(PersistUntilRevoked)}};
    // A token from an earlier grant lets the desktop restore that choice without asking the user
    // again.
    if (!restoreToken_.empty())
        options["restore_token"] = QString::fromStdString(restoreToken_);
    Request(Step::SelectSources, "SelectSources", {QVariant::fromValue(QDBusObjectPath(session_))}, options);
}

void PortalScreenCast::StartCast()
{
    Request(Step::Start, "Start", {QVariant::fromValue(QDBusObjectPath(session_)), QString()}, {});
}

void PortalScreenCast::OnResponse(uint response, const QVariantMap &results)
{
    // Each request path serves for one answer, so the subscription ends with it.
    bus_.disconnect(Service, requestPath_, "org.freedesktop.portal.Request", "Response", this,
                    SLOT(OnResponse(uint, QVariantMap)));
    // Cleared before the next step, which sets its own value through Request; on a refusal, Settle
    // then finds nothing left to disconnect.
    const Step step = std::exchange(step_, Step::None);
    // 1: the user said no; 2: the desktop ended the request.
    if (response != 0)
    {
        Refuse();
        return;
    }
    switch (step)
    {
    case Step::CreateSession:
        session_ = results.value("session_handle").toString();
        if (session_.isEmpty())
            Refuse();
        else
            SelectSources();
        break;
    case Step::SelectSources:
        StartCast();
        break;
    case Step::Start:
        OpenRemote(results);
        break;
    case Step::None:
        break;
    }
}

void PortalScreenCast::OpenRemote(const QVariantMap &results)
{
    if (!FirstNode(results.value("streams"), grant_.Node))
    {
        Refuse();
        return;
    }
    // Empty when the desktop gave no token.
    grant_.RestoreToken = results.value("restore_token").toString().toStdString();
    QDBusMessage open = QDBusMessage::createMethodCall(Service, Path, ScreenCast, "OpenPipeWireRemote");
    open << QVariant::fromValue(QDBusObjectPath(session_)) << QVariantMap();
    Watch(bus_.asyncCall(open), [this](const QDBusMessage &reply) {
        const auto fd = reply.arguments().value(0).value<QDBusUnixFileDescriptor>();
        // The descriptor in the reply is closed along with its QDBusUnixFileDescriptor, so the
        // grant needs a duplicate of its own.
        grant_.Fd = fd.isValid() ? dup(fd.fileDescriptor()) : -1;
        if (grant_.Fd < 0)
            Refuse();
        else
            Deliver();
    });
}

void PortalScreenCast::Deliver()
{
    // Callback and grant are moved out first, since Settle clears granted_. The callback runs last
    // and finds the request settled.
    auto granted = std::exchange(granted_, nullptr);
    Grant grant = std::exchange(grant_, Grant{});
    Settle();
    granted(std::move(grant));
}

void PortalScreenCast::Refuse()
{
    // After the exchange a second Refuse has no callback left, so the caller hears of a refusal
    // once.
    auto refused = std::exchange(refused_, nullptr);
    Settle();
    if (refused)
        refused();
}

void PortalScreenCast::Settle()
{
    // Only a request still waiting for its signal has a subscription to remove.
    if (std::exchange(step_, Step::None) != Step::None)
        bus_.disconnect(Service, requestPath_, "org.freedesktop.portal.Request", "Response", this,
                        SLOT(OnResponse(uint, QVariantMap)));
    deadline_.stop();
    granted_ = nullptr;
    refused_ = nullptr;
}

void PortalScreenCast::Withdraw()
{
    // Sends Close without waiting for a reply and leaves step_ alone; clearing it is up to Settle.
    if (step_ != Step::None)
        bus_.asyncCall(
            QDBusMessage::createMethodCall(Service, requestPath_, "org.freedesktop.portal.Request", "Close"));
}
