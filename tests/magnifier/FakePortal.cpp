/*
 * Plays the screen cast portal on a private bus. Every call to the portal's path or below it
 * arrives in handleMessage(), which notes it and then answers directly or through Respond().
 * Respond() follows the portal's two steps: a reply naming a request object, then a Response
 * signal from that object. One answer can be held back in held_ until AnswerHeld() sends it.
 */
#include "FakePortal.h"

#include <cstring>
#include <utility>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>

namespace
{
// One entry of the "streams" result: a node id and its properties, sent over D-Bus as the
// structure (ua{sv}).
struct CastStream
{
    uint Node = 0;
    QVariantMap Properties;
};

// The order of the fields is the wire format, so both operators must use the same one.
QDBusArgument &operator<<(QDBusArgument &out, const CastStream &s)
{
    out.beginStructure();
    out << s.Node << s.Properties;
    out.endStructure();
    return out;
}

const QDBusArgument &operator>>(const QDBusArgument &in, CastStream &s)
{
    in.beginStructure();
    in >> s.Node >> s.Properties;
    in.endStructure();
    return in;
}

int ConnectTo(const QString &socketPath)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = socketPath.toLocal8Bit();
    if (fd < 0 || std::size_t(path.size()) >= sizeof address.sun_path)
        return -1;
    // The address was zeroed and the path is shorter than sun_path, so a terminating zero remains
    // after the copy.
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}
}  // namespace

// Has to stand outside the namespace. It lets QVariant hold a CastStream.
Q_DECLARE_METATYPE(CastStream)

FakePortal::FakePortal(const QString &address, const QString &pipeWireSocket)
    : bus_(QDBusConnection::connectToBus(address, "fake-portal")), pipeWireSocket_(pipeWireSocket)
{
    // Qt can marshal the structure and the list of it only after both are registered, so this
    // comes before any call can be answered.
    qDBusRegisterMetaType<CastStream>();
    qDBusRegisterMetaType<QList<CastStream>>();
    // Below the portal's path: its requests and sessions, which may be closed.
    registered_ = bus_.registerVirtualObject("/org/freedesktop/portal/desktop", this, QDBusConnection::SubPath) &&
                  bus_.registerService("org.freedesktop.portal.Desktop");
}

// The connection's name is shared by the whole process. Disconnecting frees it, so that the next
// FakePortal opens a new connection instead of getting this one.
FakePortal::~FakePortal()
{
    bus_.unregisterService("org.freedesktop.portal.Desktop");
    bus_.unregisterObject("/org/freedesktop/portal/desktop");
    QDBusConnection::disconnectFromBus("fake-portal");
}

QString FakePortal::introspect(const QString &) const
{
    return {};
}

// Returns true for every message, as unknown methods are answered here too, with an error.
bool FakePortal::handleMessage(const QDBusMessage &message, const QDBusConnection &)
{
    const QString member = message.member();
    const QList<QVariant> args = message.arguments();
    // A property read is noted under the property's name: a Get of AvailableCursorModes adds
    // "AvailableCursorModes", not "Get". value(1) gives an empty variant when the argument is
    // absent.
    Asked << (member == "Get" ? args.value(1).toString() : member);
    if (member == "Get" && args.value(1).toString() == "AvailableCursorModes")
    {
        // Get returns its value wrapped in a D-Bus variant, hence the QDBusVariant inside the
        // QVariant.
        const QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusVariant(CursorModes)));
        if (SilentAt == "AvailableCursorModes")
            held_ = reply;
        else
            bus_.send(reply);
    }
    else if (member == "Close" || member == "Ping")
    {
        if (member == "Close")
            Closed << message.path();
        bus_.send(message.createReply());
    }
    else if (member == "CreateSession")
        Respond(message, member, {{"session_handle", "/org/freedesktop/portal/desktop/session/1/fake"}});
    else if (member == "SelectSources")
    {
        // The first argument is the session, the second the options.
        Selected = qdbus_cast<QVariantMap>(args.value(1));
        Respond(message, member, {});
    }
    else if (member == "Start")
    {
        QList<CastStream> streams{{Node, {{"source_type", uint(1)}}}};
        Respond(message, member,
                {{"streams", QVariant::fromValue(streams)}, {"restore_token", RestoreToken}});
    }
    else if (member == "OpenPipeWireRemote")
    {
        const int fd = ConnectTo(pipeWireSocket_);
        // QDBusUnixFileDescriptor duplicates the descriptor, so the local one is closed below and
        // the client's copy stays open.
        bus_.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(fd))));
        if (fd >= 0)
            close(fd);
    }
    else
        bus_.send(message.createErrorReply(QDBusError::UnknownMethod, member));
    return true;
}

// The method's last argument must be its options map, which holds the client's handle_token.
void FakePortal::Respond(const QDBusMessage &message, const QString &method, const QVariantMap &results)
{
    const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().constLast());
    // The request path is built from the caller's bus name without its colon and with dots
    // replaced: ":1.42" with token "t" gives ".../request/1_42/t". A client can thus work out the
    // path and listen there before it calls.
    QString sender = message.service().mid(1);
    sender.replace('.', '_');
    const QString request =
        "/org/freedesktop/portal/desktop/request/" + sender + "/" + options.value("handle_token").toString();
    // Goes out even when the method is to stay silent: only the Response is held back.
    bus_.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
    QDBusMessage response = QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
    const bool refuse = method == RefuseAt;
    // A refusal carries its code and an empty map. Otherwise the code is 0 and the results go
    // along.
    response << uint(refuse ? Refusal : 0) << (refuse ? QVariantMap() : results);
    if (method == SilentAt)
    {
        HeldRequest = request;
        held_ = response;
    }
    else
        bus_.send(response);
}

void FakePortal::AnswerHeld()
{
    // The exchange empties held_, so a held answer goes out once.
    bus_.send(std::exchange(held_, QDBusMessage()));
}
