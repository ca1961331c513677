/*
 * Shows a login form and sends what the user enters to the waiting search through a reply object.
 * Ask opens the dialog without blocking and returns at once. The answer comes later from the
 * dialog's finished signal, and the dialog's destruction sends an empty one. A withdrawn question
 * closes the dialog from the other side.
 */
#include "search/LoginDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

LoginDialog::LoginDialog(QWidget *parent, const LoginRequest &request)
    : QDialog(parent), user_(new QLineEdit(QString::fromStdString(request.Previous.User))),
      domain_(new QLineEdit(QString::fromStdString(request.Previous.Domain))), password_(new QLineEdit),
      remember_(new QCheckBox(tr("&Remember this password")))
{
    setWindowTitle(tr("Login"));
    QString where = QString::fromStdString(request.Server);
    // One arg call fills in both names, so a share whose own name contains "%2" is not filled in a
    // second time.
    if (!request.Share.empty())
        where = tr("share \"%1\" on %2").arg(QString::fromStdString(request.Share), where);
    QString text = request.Refused ? tr("The login for %1 was refused. Try again:")
                                   : tr("%1 wants a login:");
    auto *form = new QFormLayout(this);
    form->addRow(new QLabel(text.arg(where)));
    form->addRow(tr("&User:"), user_);
    form->addRow(tr("&Domain:"), domain_);
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(tr("&Password:"), password_);
    // Without a Secret Service there is nowhere safe to keep it.
    remember_->setEnabled(request.CanRemember);
    form->addRow(remember_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    (request.Previous.User.empty() ? user_ : password_)->setFocus();
}

LoginAnswer LoginDialog::Answer() const
{
    return {{user_->text().toStdString(), domain_->text().toStdString(), password_->text().toStdString()},
            remember_->isEnabled() && remember_->isChecked()};
}

void WindowLoginAsker::Ask(const LoginRequest &request, const GRunReply<LoginAnswer> &reply)
{
    // The QPointer turns null once the window is destroyed; replying with nothing ends the
    // question without a dialog.
    if (!parent_)
    {
        reply(std::nullopt);
        return;
    }
    auto *dialog = new LoginDialog(parent_, request);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Cancel, Escape and a withdrawal also end here, with a result other than Accepted. The fields
    // can still be read, because delete-on-close leaves the deletion to the event loop.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, reply](int result) {
        reply(result == QDialog::Accepted ? std::optional(dialog->Answer()) : std::nullopt);
    });
    // A window that closes takes its dialogs with it.
    QObject::connect(dialog, &QObject::destroyed, [reply] { reply(std::nullopt); });
    // The dialog may be gone by the time the question is withdrawn, so it is held by a QPointer
    // and not by a bare pointer.
    reply.OnWithdraw([dialog = QPointer<LoginDialog>(dialog)] {
        if (dialog)
            dialog->close();
    });
    dialog->show();
}
