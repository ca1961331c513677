/*
 * Ties a QMenuBar to a window and routes chosen items to that window's OnCommand. Attach links
 * both sides once, and the destructor unlinks the window before it deletes the bar.
 */
#include "zul/gui/GMenu.h"

#include <QMainWindow>
#include <QMenuBar>

#include "zul/gui/GUiThread.h"
#include "zul/gui/GWindow.h"

namespace
{
QMenuBar *NewBar()
{
    return GUiThread::Get([] { return new QMenuBar; }, static_cast<QMenuBar *>(nullptr));
}
}  // namespace

GMenu::GMenu() : GMenu(NewBar())
{
}

GMenu::GMenu(QMenuBar *bar) : GSubMenu(bar), bar_(bar)
{
}

GMenu::~GMenu()
{
    GUiThread::Teardown([this] {
        if (window_)
            window_->SetMenu(nullptr);
        // A QMainWindow owns its menu bar and may have deleted it already; bar_ is then null and
        // the delete does nothing.
        delete bar_;  // the window gives up a menu bar that is deleted
    });
}

bool GMenu::Attach(GWindow *window)
{
    return GUiThread::Get([this, window] {
        auto *frame = window ? qobject_cast<QMainWindow *>(window->Handle()) : nullptr;
        // A set window_ refuses a second Attach, even to the same window.
        if (!frame || !bar_ || window_)
            return false;
        frame->setMenuBar(bar_);
        window_ = window;
        window->SetMenu(this);
        return true;
    });
}

void GMenu::OnItemChosen(int id)
{
    if (window_)
        window_->OnCommand(id, 0, nullptr);
}
