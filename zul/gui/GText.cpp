#include "zul/gui/GText.h"

#include <QLabel>

#include "zul/gui/GControl.h"

GText::GText(int id, int x, int y, int width, int height, const char *text)
    : GView(NewControlWidget<QLabel>())
{
    SetUpControl(this, id, x, y, width, height, text);
}

std::string GText::WidgetText()
{
    auto *label = qobject_cast<QLabel *>(Handle());
    return label ? FromQt(label->text()) : std::string();
}

void GText::SetWidgetText(const std::string &text)
{
    auto *label = qobject_cast<QLabel *>(Handle());
    if (!label)
        return;
    // Labels show file names and share addresses: as rich text, a name
    // holding <img src=...> would make the label open that file.
    label->setTextFormat(Qt::PlainText);
    label->setText(ToQt(text));
}
