// A desktop portal of the test's own: org.freedesktop.portal.ScreenCast on a
// private bus, answering as the test sets it up and remembering what it was asked.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>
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
    // What stays unanswered, like a user who never looks at the question:
    // "AvailableCursorModes" gets no reply, a method ("CreateSession",
    // "SelectSources", "Start") its request but no Response.
    QString SilentAt;
    QVariantMap Selected;  // the options SelectSources was given
    QString HeldRequest;   // the request left without Response
    QStringList Closed;    // the requests and sessions closed, in order
    // Every method asked for, in order; "Ping" is answered at once with
    // nothing, so a test knows what its client had asked before.
    QStringList Asked;

    // Sends the answer held back, late.
    void AnswerHeld();

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    void Respond(const QDBusMessage &message, const QString &method, const QVariantMap &results);
    QDBusConnection bus_;
    QString pipeWireSocket_;
    QDBusMessage held_;
    bool registered_ = false;
};
