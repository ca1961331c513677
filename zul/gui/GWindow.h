// A top-level window with an optional menu bar; its client area holds the
// child views.
#pragma once

#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "zul/gui/GView.h"

class GMenu;

class GWindow : public GView
{
public:
    GWindow();
    // Closing the window deletes the GWindow (running this destructor) before
    // the message loop goes on; deleting it closes the window.
    ~GWindow() override;

    // Creates and shows the window; className picks a registered GWin32Class
    // (for its icon). Only top-level windows: parent is ignored.
    bool Create(const char *className = nullptr, GView *parent = nullptr) override;

    // The title.
    std::string Name() override;
    bool Name(const char *text) override;

    // The frame: left and top of the window, right = left + width and
    // bottom = top + height, in virtual desktop coordinates (so a rectangle
    // set and read back comes out unchanged).
    GRegion GetPos() override;
    bool SetPos(const GRegion &pos, bool repaint = false) override;
    GRegion GetClient() override;

    // Moves the window so that it lies on a screen when it does not.
    void MoveOnScreen();
    // Keeps the window above all others, or not.
    void SetAlwaysOnTop(bool onTop);
    bool GetAlwaysOnTop();

    GMenu *GetMenu() const { return menu_; }
    // The windows that exist, oldest first (user interface thread).
    static std::vector<GWindow *> Windows();

    // Local files and folders dropped on a drop target window, as paths.
    virtual void OnFilesDropped(const std::vector<std::string> &files) { (void)files; }
    // The default lays the children out again (Pour).
    void OnPosChange() override;
    // Where menu commands and notifications end when nobody took them.
    int OnNotify(GView *ctrl, int flags) override;
    int OnCommand(int id, int event, GView *source) override;

protected:
    QWidget *ChildContainer() const override;
    void OnChildrenChanged() override;

private:
    friend class GMenu;
    friend class GWindowWidget;
    void SetMenu(GMenu *menu) { menu_ = menu; }
    void DropFiles(const std::vector<std::string> &files);
    QPointer<QWidget> client_;
    GMenu *menu_ = nullptr;
    std::string title_;
};
