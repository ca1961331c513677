/*
 * Wraps a Qt push button as a view, passing its clicks on as notifications and its label through
 * the text hooks.
 */
#include "zul/gui/GButton.h"

#include <QPushButton>

#include "zul/gui/GControl.h"

GButton::GButton(int id, int x, int y, int width, int height, const char *text)
    : GView(NewControlWidget<QPushButton>())
{
    // The button is also the connection's context, so Qt drops the connection when the button is
    // destroyed.
    if (auto *button = qobject_cast<QPushButton *>(Handle()))
        QObject::connect(button, &QPushButton::clicked, button, [this] { SendNotify(0); });
    SetUpControl(this, id, x, y, width, height, text);
}

std::string GButton::WidgetText()
{
    auto *button = qobject_cast<QPushButton *>(Handle());
    return button ? FromQt(button->text()) : std::string();
}

void GButton::SetWidgetText(const std::string &text)
{
    if (auto *button = qobject_cast<QPushButton *>(Handle()))
        button->setText(ToQt(text));
}
