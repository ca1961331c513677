/*
 * Wraps a Qt check box as a view, passing user clicks on as notifications and reading or setting
 * its state through GUiThread.
 */
#include "zul/gui/GCheckBox.h"

#include <QCheckBox>

#include "zul/gui/GControl.h"

GCheckBox::GCheckBox(int id, int x, int y, int width, int height, const char *text)
    : GView(NewControlWidget<QCheckBox>())
{
    // Qt emits clicked for user action but not for setChecked, which keeps Value(int) silent;
    // toggled would fire for both.
    if (auto *box = qobject_cast<QCheckBox *>(Handle()))
        QObject::connect(box, &QCheckBox::clicked, box, [this] { SendNotify(0); });
    SetUpControl(this, id, x, y, width, height, text);
}

int GCheckBox::Value()
{
    return GUiThread::Get([this] {
        auto *box = qobject_cast<QCheckBox *>(Handle());
        return box && box->isChecked() ? 1 : 0;
    });
}

void GCheckBox::Value(int value)
{
    GUiThread::Call([this, value] {
        // Any non-zero value sets the box, so Value(2) reads back as 1.
        if (auto *box = qobject_cast<QCheckBox *>(Handle()))
            box->setChecked(value != 0);
    });
}

std::string GCheckBox::WidgetText()
{
    auto *box = qobject_cast<QCheckBox *>(Handle());
    return box ? FromQt(box->text()) : std::string();
}

void GCheckBox::SetWidgetText(const std::string &text)
{
    if (auto *box = qobject_cast<QCheckBox *>(Handle()))
        box->setText(ToQt(text));
}
