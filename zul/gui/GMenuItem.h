// An item of a menu. Choosing it sends OnCommand(id) to the window the menu
// bar is attached to, or ends the Float of a popup menu with its id.
#pragma once

#include <string>

#include <QAction>
#include <QPointer>

class GSubMenu;

class GMenuItem
{
public:
    GMenuItem(GSubMenu *owner, QAction *action, int id);
    ~GMenuItem();
    GMenuItem(const GMenuItem &) = delete;
    GMenuItem &operator=(const GMenuItem &) = delete;

    int GetId() const { return id_; }
    // The check mark: choosing an item does not change it; the program does.
    bool Checked();
    void Checked(bool checked);
    bool Enabled();
    void Enabled(bool enabled);
    std::string Name();
    bool Name(const char *text);
    GSubMenu *GetParent() const { return owner_; }
    QAction *Handle() const { return action_; }

private:
    GSubMenu *owner_;
    QPointer<QAction> action_;
    std::string name_;
    int id_;
    bool checked_ = false;
};
