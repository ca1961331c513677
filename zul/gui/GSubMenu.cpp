/*
 * Builds menus out of Qt actions and maps a chosen action back to its item. A submenu keeps its
 * actions in its own QMenu, a menu bar in the widget it was given, and Container hides the
 * difference from the methods that add. The vectors items_ and subMenus_ own what was added, in
 * the order of adding; the order on screen is that of the container's action list. Float turns the
 * action the user picked into an id, while OnItemChosen hands ids up through parentMenu_.
 */
#include "zul/gui/GSubMenu.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "zul/gui/GMenuItem.h"
#include "zul/gui/GUiThread.h"
#include "zul/gui/GView.h"

GSubMenu::GSubMenu(const char *name, bool popup) : name_(name ? name : "")
{
    (void)popup;  // every submenu has a menu of its own; Float works on any
    menu_ = GUiThread::Get([n = name_]() -> QMenu * { return new QMenu(QString::fromStdString(n)); },
                           static_cast<QMenu *>(nullptr));
}

// menu_ stays null for a bar, so Float returns 0 and the destructor's delete does nothing.
GSubMenu::GSubMenu(QWidget *bar) : bar_(bar)
{
}

GSubMenu::~GSubMenu()
{
    GUiThread::Teardown([this] {
        // The items go while menu_, the Qt parent of their actions, still exists.
        items_.clear();
        subMenus_.clear();
        delete menu_;
    });
}

QWidget *GSubMenu::Container() const
{
    return bar_ ? bar_ : static_cast<QWidget *>(menu_);
}

// Null makes insertAction append, so a negative or too large where means the end: with 3 actions,
// 1 gives the second and 3 gives null.
QAction *GSubMenu::Before(int where)
{
    QWidget *container = Container();
    if (!container || where < 0)
        return nullptr;
    QList<QAction *> actions = container->actions();
    return where < actions.size() ? actions[where] : nullptr;
}

GMenuItem *GSubMenu::AddItem(const char *text, int id, bool enabled, int where)
{
    return GUiThread::Get(
        [this, t = std::string(text ? text : ""), id, enabled, where]() -> GMenuItem * {
            QWidget *container = Container();
            if (!container)
                return nullptr;
            auto *action = new QAction(QString::fromStdString(t), container);
            action->setEnabled(enabled);
            container->insertAction(Before(where), action);
            items_.push_back(std::make_unique<GMenuItem>(this, action, id));
            return items_.back().get();
        },
        static_cast<GMenuItem *>(nullptr));
}

GMenuItem *GSubMenu::AddSeparator(int where)
{
    return GUiThread::Get(
        [this, where]() -> GMenuItem * {
            QWidget *container = Container();
            if (!container)
                return nullptr;
            auto *action = new QAction(container);
            action->setSeparator(true);
            container->insertAction(Before(where), action);
            items_.push_back(std::make_unique<GMenuItem>(this, action, 0));
            return items_.back().get();
        },
        static_cast<GMenuItem *>(nullptr));
}

GSubMenu *GSubMenu::AddSubMenu(const char *text, int where)
{
    return GUiThread::Get(
        [this, t = std::string(text ? text : ""), where]() -> GSubMenu * {
            QWidget *container = Container();
            if (!container)
                return nullptr;
            auto sub = std::make_unique<GSubMenu>(t.c_str(), false);
            if (!sub->menu_)
                return nullptr;
            sub->parentMenu_ = this;
            // The entry is the submenu's own menuAction and gets no GMenuItem: Length counts it,
            // but FindItem cannot return it.
            container->insertAction(Before(where), sub->menu_->menuAction());
            subMenus_.push_back(std::move(sub));
            return subMenus_.back().get();
        },
        static_cast<GSubMenu *>(nullptr));
}

GMenuItem *GSubMenu::FindItem(int id)
{
    return GUiThread::Get(
        [this, id]() -> GMenuItem * {
            for (auto &item : items_)
            {
                // Separators are made with id 0, so without this test a search for 0 could return
                // one.
                if (item->GetId() == id && item->Handle() && !item->Handle()->isSeparator())
                    return item.get();
            }
            // Submenus are searched after this menu's own items; with a duplicate id, the item
            // here wins.
            for (auto &sub : subMenus_)
            {
                if (GMenuItem *found = sub->FindItem(id))
                    return found;
            }
            return nullptr;
        },
        static_cast<GMenuItem *>(nullptr));
}

GMenuItem *GSubMenu::FindAction(QAction *action)
{
    for (auto &item : items_)
    {
        if (item->Handle() == action)
            return item.get();
    }
    // exec can return an action from a nested submenu, hence the descent.
    for (auto &sub : subMenus_)
    {
        if (GMenuItem *found = sub->FindAction(action))
            return found;
    }
    return nullptr;
}

int GSubMenu::Length()
{
    return GUiThread::Get([this] { return Container() ? int(Container()->actions().size()) : 0; });
}

int GSubMenu::Float(GView *parent, int x, int y, bool leftButton)
{
    (void)parent;
    (void)leftButton;
    return GUiThread::Get([this, x, y] {
        if (!menu_)
            return 0;
        // Blocks until the menu closes; null when the user dismissed it, which becomes id 0.
        QAction *chosen = menu_->exec(QPoint(x, y));
        GMenuItem *item = chosen ? FindAction(chosen) : nullptr;
        return item ? item->GetId() : 0;
    });
}

// The base version only forwards, so a choice deep down climbs parent by parent until an override
// handles it or the topmost menu is reached.
void GSubMenu::OnItemChosen(int id)
{
    if (parentMenu_)
        parentMenu_->OnItemChosen(id);
}
