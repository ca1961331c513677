/*
 * Applies the shared construction values to a control and converts its text between UTF-8 and Qt
 * strings.
 */
#include "zul/gui/GControl.h"

#include "zul/gui/GView.h"

void SetUpControl(GView *control, int id, int x, int y, int width, int height, const char *text)
{
    control->SetId(id);
    // GRegion's corners are inclusive: x 10 with width 5 spans 10 to 14.
    if (width > 0 && height > 0)
        control->SetPos(GRegion(x, y, x + width - 1, y + height - 1));
    if (text)
        control->Name(text);
}

QString ToQt(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string FromQt(const QString &text)
{
    return text.toStdString();
}
