// A window's menu bar. Its items send OnCommand(id, 0, nullptr) to the window.
#pragma once

#include <QMenuBar>
#include <QPointer>

#include "zul/gui/GSubMenu.h"

class GWindow;

class GMenu : public GSubMenu
{
public:
    GMenu();
    ~GMenu() override;

    // Puts the bar into the window (once); the window's items then reach its OnCommand.
    bool Attach(GWindow *window);
    QMenuBar *Bar() const { return bar_; }

protected:
    void OnItemChosen(int id) override;

private:
    explicit GMenu(QMenuBar *bar);
    QPointer<QMenuBar> bar_;
    GWindow *window_ = nullptr;
};
