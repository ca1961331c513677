// A desktop portal of the test's own: org.freedesktop.portal.ScreenCast on a
// private bus, answering as the test sets it up and remembering what it was asked.
#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QString>
#include <QVariantMap>

class FakePortal : public QDBusVirtualObject
{
public:
    // Takes the portal's name on its own connection to the bus at address.
    FakePortal(const QString &address, const QString &pipeWireSocket);
    ~FakePortal() override;
    bool Registered() const { return registered_; }

    uint CursorModes = 1 | 2 | 4;
    uint Node = 0;  // the stream handed out
    QString RestoreToken = "token-from-fake-portal";
    // The method ("CreateSession", "SelectSources", "Start") that answers with
    // Refusal instead of 0 (1: the user said no, 2: ended otherwise).
    QString RefuseAt;
    uint Refusal = 1;
    QVariantMap Selected;  // the options SelectSources was given

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    void Respond(const QDBusMessage &message, const QString &method, const QVariantMap &results);
    QDBusConnection bus_;
    QString pipeWireSocket_;
    bool registered_ = false;
};
