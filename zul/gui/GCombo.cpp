/*
 * Wraps a Qt combo box as a view whose entries are addressed by a zero-based index. The public
 * list and selection methods go through GUiThread, and each looks the widget up again and falls
 * back to a neutral result if it is not a combo box. User choices are passed on as notifications.
 */
#include "zul/gui/GCombo.h"

#include <QComboBox>

#include "zul/gui/GControl.h"

namespace
{
QComboBox *Combo(QWidget *widget)
{
    return qobject_cast<QComboBox *>(widget);
}
}  // namespace

GCombo::GCombo(int id, int x, int y, int width, int height, const char *text)
    : GView(NewControlWidget<QComboBox>())
{
    // Qt emits activated only when the user picks an entry, even the current one again, so
    // Index(int) and SetWidgetText do not notify.
    if (QComboBox *combo = Combo(Handle()))
        QObject::connect(combo, &QComboBox::activated, combo, [this] { SendNotify(0); });
    SetUpControl(this, id, x, y, width, height, text);
}

bool GCombo::Insert(const char *text, int where)
{
    return GUiThread::Get([this, t = std::string(text ? text : ""), where] {
        QComboBox *combo = Combo(Handle());
        if (!combo || where > combo->count())
            return false;
        // With three entries, -1 and 3 both append, while 4 was refused above.
        combo->insertItem(where < 0 ? combo->count() : where, ToQt(t));
        return true;
    });
}

bool GCombo::Delete(int index)
{
    return GUiThread::Get([this, index] {
        QComboBox *combo = Combo(Handle());
        if (!combo || index < 0 || index >= combo->count())
            return false;
        combo->removeItem(index);
        return true;
    });
}

void GCombo::Empty()
{
    GUiThread::Call([this] {
        if (QComboBox *combo = Combo(Handle()))
            combo->clear();
    });
}

int GCombo::Length()
{
    return GUiThread::Get([this] { return Combo(Handle()) ? Combo(Handle())->count() : 0; });
}

int GCombo::Index()
{
    return GUiThread::Get([this] { return Combo(Handle()) ? Combo(Handle())->currentIndex() : -1; });
}

void GCombo::Index(int index)
{
    GUiThread::Call([this, index] {
        QComboBox *combo = Combo(Handle());
        // Here -1 is valid and leaves no entry selected.
        if (combo && index >= -1 && index < combo->count())
            combo->setCurrentIndex(index);
    });
}

std::string GCombo::WidgetText()
{
    QComboBox *combo = Combo(Handle());
    return combo ? FromQt(combo->currentText()) : std::string();
}

void GCombo::SetWidgetText(const std::string &text)
{
    if (QComboBox *combo = Combo(Handle()))
    {
        // The search is exact and case-sensitive and takes the first of equal entries; unknown
        // text leaves the selection alone.
        int index = combo->findText(ToQt(text));
        if (index >= 0)
            combo->setCurrentIndex(index);
    }
}
