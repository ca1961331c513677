/*
 * Wraps a QLineEdit as a control whose text can also be read and set as a number.
 */
#include "zul/gui/GEdit.h"

#include <cstdlib>

#include <QLineEdit>

#include "zul/gui/GControl.h"

GEdit::GEdit(int id, int x, int y, int width, int height, const char *text)
    : GView(NewControlWidget<QLineEdit>())
{
    // textEdited fires for typing but not for setText, so setting the text from code sends no
    // notification.
    if (auto *edit = qobject_cast<QLineEdit *>(Handle()))
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this] { SendNotify(TEXT_CHANGED); });
    SetUpControl(this, id, x, y, width, height, text);
}

int GEdit::Value()
{
    // "12px" gives 12; empty or non-numeric text gives 0.
    return std::atoi(Name().c_str());
}

void GEdit::Value(int value)
{
    Name(std::to_string(value).c_str());
}

std::string GEdit::WidgetText()
{
    auto *edit = qobject_cast<QLineEdit *>(Handle());
    return edit ? FromQt(edit->text()) : std::string();
}

void GEdit::SetWidgetText(const std::string &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(Handle()))
        edit->setText(ToQt(text));
}
