// A menu: a submenu of a menu bar, or a popup menu shown with Float. Texts
// may carry an '&' before the mnemonic letter.
#pragma once

#include <memory>
#include <string>
#include <vector>

class GMenuItem;
class GView;
class QAction;
class QMenu;
class QWidget;

class GSubMenu
{
public:
    // popup: a menu of its own, for Float.
    explicit GSubMenu(const char *name = "", bool popup = true);
    virtual ~GSubMenu();  // deletes its items and submenus
    GSubMenu(const GSubMenu &) = delete;
    GSubMenu &operator=(const GSubMenu &) = delete;

    // Each adds at where (-1: at the end) and returns what it made, owned by the menu.
    GMenuItem *AddItem(const char *text, int id, bool enabled = true, int where = -1);
    GMenuItem *AddSeparator(int where = -1);
    GSubMenu *AddSubMenu(const char *text, int where = -1);

    GMenuItem *FindItem(int id);  // in this menu and its submenus
    int Length();                 // items and submenus, separators included
    const char *Name() const { return name_.c_str(); }

    // Shows the menu at screen position x, y and waits for the user; returns the
    // chosen item's id, or 0 when nothing was chosen.
    int Float(GView *parent, int x, int y, bool leftButton = false);

    QMenu *Handle() const { return menu_; }

protected:
    // A menu bar: items go into the bar widget rather than a menu of its own.
    explicit GSubMenu(QWidget *bar);
    // Called when an item of this menu (or a submenu's) is chosen.
    virtual void OnItemChosen(int id);

private:
    friend class GMenuItem;
    QAction *Before(int where);
    GMenuItem *FindAction(QAction *action);
    QWidget *Container() const;
    QWidget *bar_ = nullptr;
    std::vector<std::unique_ptr<GMenuItem>> items_;
    std::vector<std::unique_ptr<GSubMenu>> subMenus_;
    GSubMenu *parentMenu_ = nullptr;
    QMenu *menu_ = nullptr;
    std::string name_;
};
