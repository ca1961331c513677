// The login a server or share wants: user, domain, password and "Remember
// this password", shown for the search worker while it waits.
#pragma once

#include <QDialog>
#include <QPointer>

#include "search/LoginAsker.h"

class QCheckBox;
class QLineEdit;

class LoginDialog : public QDialog
{
public:
    LoginDialog(QWidget *parent, const LoginRequest &request);
    LoginAnswer Answer() const;

    QLineEdit *UserField() const { return user_; }
    QLineEdit *DomainField() const { return domain_; }
    QLineEdit *PasswordField() const { return password_; }
    QCheckBox *RememberBox() const { return remember_; }

private:
    QLineEdit *user_;
    QLineEdit *domain_;
    QLineEdit *password_;
    QCheckBox *remember_;
};

// Asks through a LoginDialog. The dialog does not block the window, so that
// Stop stays at hand; a stopped search, or a window that closes, ends the
// worker's wait at once and takes the dialog away.
class WindowLoginAsker : public LoginAsker
{
public:
    // parent: the window the dialog belongs to.
    explicit WindowLoginAsker(QWidget *parent) : parent_(parent) {}
    void Ask(const LoginRequest &request, const GRunReply<LoginAnswer> &reply) override;

private:
    QPointer<QWidget> parent_;
};
