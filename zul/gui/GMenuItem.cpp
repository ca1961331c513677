/*
 * Wraps one QAction and reports its trigger to the owning submenu under the item's id. The check
 * mark and name are kept here too, with checked_ deciding what the action shows.
 */
#include "zul/gui/GMenuItem.h"

#include <QAction>

#include "zul/gui/GSubMenu.h"
#include "zul/gui/GUiThread.h"

GMenuItem::GMenuItem(GSubMenu *owner, QAction *action, int id) : owner_(owner), action_(action), id_(id)
{
    // A separator cannot be chosen, so it keeps an empty name and gets no connection.
    if (!action_ || action_->isSeparator())
        return;
    name_ = action_->text().toStdString();
    QObject::connect(action_, &QAction::triggered, action_, [this] {
        // Qt flips a checkable action by itself; the program decides instead.
        action_->setChecked(checked_);
        if (owner_)
            owner_->OnItemChosen(id_);
    });
}

GMenuItem::~GMenuItem()
{
    // The action may have gone with its Qt menu; the QPointer is then null and nothing is deleted
    // twice.
    GUiThread::Teardown([this] { delete action_; });
}

bool GMenuItem::Checked()
{
    return GUiThread::Get([this] { return checked_; });
}

void GMenuItem::Checked(bool checked)
{
    GUiThread::Call([this, checked] {
        checked_ = checked;
        if (action_)
        {
            // Comes first because Qt shows a mark only on a checkable action. An item becomes
            // checkable on the first call, even with false.
            action_->setCheckable(true);
            action_->setChecked(checked);
        }
    });
}

bool GMenuItem::Enabled()
{
    return GUiThread::Get([this] { return action_ && action_->isEnabled(); });
}

void GMenuItem::Enabled(bool enabled)
{
    GUiThread::Call([this, enabled] {
        if (action_)
            action_->setEnabled(enabled);
    });
}

std::string GMenuItem::Name()
{
    return GUiThread::Get([this] { return name_; });
}

bool GMenuItem::Name(const char *text)
{
    return GUiThread::Get([this, t = std::string(text ? text : "")] {
        name_ = t;
        if (action_)
            action_->setText(QString::fromStdString(t));
        // Without an action the new name is still stored, but the result is false.
        return action_ != nullptr;
    });
}
