/*
 * Asks the user for one line of text in a modal Qt dialog that is built, run and read inside a
 * single lambda handed to GUiThread::Get. Both the starting text and an accepted answer live in
 * text_, so a second DoModal on the same object starts from the last accepted answer.
 */
#include "zul/gui/GInput.h"

#include <QInputDialog>
#include <QLineEdit>

#include "zul/gui/GUiThread.h"
#include "zul/gui/GView.h"

GInput::GInput(GView *parent, const char *initial, const char *message, const char *title, bool password)
    : parent_(parent), text_(initial ? initial : ""), message_(message ? message : ""),
      title_(title ? title : ""), password_(password)
{
}

int GInput::DoModal()
{
    std::optional<std::string> entered = GUiThread::Get(
        [parent = parent_ ? parent_->Handle() : nullptr, text = text_, message = message_, title = title_,
         password = password_]() -> std::optional<std::string> {
            QInputDialog dialog(parent);
            dialog.setInputMode(QInputDialog::TextInput);
            dialog.setWindowTitle(QString::fromStdString(title));
            dialog.setLabelText(QString::fromStdString(message));
            dialog.setTextValue(QString::fromStdString(text));
            dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
            if (dialog.exec() != QDialog::Accepted)
                return std::nullopt;
            return dialog.textValue().toStdString();
        },
        std::optional<std::string>());
    // An accepted empty line is still a value and gives 1; a cancelled dialog leaves text_ as it
    // was.
    if (!entered)
        return 0;
    text_ = *entered;
    return 1;
}
