// Asks the desktop portal (org.freedesktop.portal.ScreenCast) for a stream of
// one monitor and hands over the PipeWire remote that carries it. Runs on the
// user interface thread without blocking it: every call is asynchronous, and
// a portal that does not answer in time counts as a refusal.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <QDBusConnection>
#include <QObject>
#include <QTimer>
#include <QVariantMap>

class QDBusPendingCall;

class PortalScreenCast : public QObject
{
    Q_OBJECT

public:
    // The portal's cursor modes.
    static constexpr std::uint32_t CursorEmbedded = 2, CursorMetadata = 4;

    struct Grant
    {
        int Fd = -1;  // the PipeWire remote, owned by the receiver
        std::uint32_t Node = 0;
        std::uint32_t CursorMode = CursorEmbedded;
        std::string RestoreToken;  // for the next start: no new question
    };

    // Gives up asking after answerMs without a grant.
    PortalScreenCast(QDBusConnection bus, int answerMs);
    // Withdraws a question still open and closes the portal's session.
    ~PortalScreenCast() override;

    // Starts asking, with the token of an earlier grant if there is one. Exactly
    // one of the two (both needed) follows, later, on this thread; nothing the
    // portal says after that counts.
    void Ask(const std::string &restoreToken, std::function<void(Grant)> granted, std::function<void()> refused);

private slots:
    void OnResponse(uint response, const QVariantMap &results);

private:
    enum class Step { None, CreateSession, SelectSources, Start };
    void AskCursorModes();
    void CreateSession();
    void SelectSources();
    void StartCast();
    void OpenRemote(const QVariantMap &results);
    // Calls method with args, and expects its answer as the Response of request token.
    void Request(Step step, const QString &method, QList<QVariant> args, QVariantMap options);
    void Watch(const QDBusPendingCall &call, std::function<void(const class QDBusMessage &)> answered);
    void Deliver();
    void Refuse();
    // Stops listening and waiting: the question is settled.
    void Settle();
    // Takes back the question the portal may be showing the user.
    void Withdraw();

    QDBusConnection bus_;
    QTimer deadline_;
    Step step_ = Step::None;
    QString requestPath_, session_;
    int tokens_ = 0;
    std::string restoreToken_;
    Grant grant_;
    std::function<void(Grant)> granted_;
    std::function<void()> refused_;
};
