// The base of every window, view and control: a node of the view tree that
// owns a Qt widget and turns its events into the virtual hooks below.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zul/core/GComplexRegion.h"
#include "zul/core/GRegion.h"
#include "zul/gui/GKey.h"
#include "zul/gui/GMessage.h"
#include "zul/gui/GMouse.h"
#include "zul/gui/GTextInput.h"

class GSurface;
class GWindow;
class QTimer;
class QWidget;

// System cursor shapes for SetCursor (the numbers of the original platform).
inline constexpr int ZUL_CURSOR_ARROW = 32512;
inline constexpr int ZUL_CURSOR_TEXT = 32513;
inline constexpr int ZUL_CURSOR_HAND = 32649;

class GView
{
public:
    GView();  // a plain view that paints itself through OnPaint
    // Deletes the children first, and leaves no pointer to the view behind on
    // any thread, even on a worker that is being stopped.
    virtual ~GView();
    GView(const GView &) = delete;
    GView &operator=(const GView &) = delete;

    // The Qt widget of the view (null only after it was destroyed by Qt).
    QWidget *Handle() const;

    // Makes the view a child of parent (appended last) and shows it. A top-level
    // GWindow overrides this to create and show its window.
    virtual bool Create(const char *className = nullptr, GView *parent = nullptr);
    bool Attach(GView *parent) { return Create(nullptr, parent); }
    // Takes the view out of its parent without deleting it.
    void Detach();

    // Identity and tree.
    int GetId() const { return id_; }
    void SetId(int id) { id_ = id; }
    GView *GetParent() const { return parent_; }
    GWindow *GetWindow();  // the top-level window above this view, or null
    std::vector<GView *> Children() const;
    // The first view with this id in the subtree below this one (not this one), or null.
    GView *FindControl(int id);

    // Text and value. Name() returns a copy of the view's text as UTF-8, so a
    // worker never holds a pointer into a control; controls return what the user sees.
    virtual std::string Name();
    virtual bool Name(const char *text);
    virtual int Value();
    virtual void Value(int value);

    // Operations on a control found by id below this view; they do nothing (or
    // return 0 / none) when there is no such control.
    int GetCtrlValue(int id);
    void SetCtrlValue(int id, int value);
    std::optional<std::string> GetCtrlName(int id);
    void SetCtrlName(int id, const char *text);
    bool GetCtrlEnabled(int id);
    void SetCtrlEnabled(int id, bool enabled);

    // Position: left, top, right, bottom, inclusive, in the parent's client
    // coordinates. Controls placed by a dialog's layout keep the layout's
    // geometry; SetPos on them changes nothing.
    virtual GRegion GetPos();
    virtual bool SetPos(const GRegion &pos, bool repaint = false);
    int X();  // client width
    int Y();  // client height
    // The client area at 0, 0 (smaller than the view when it has scroll bars).
    virtual GRegion GetClient();

    // Flags.
    bool Enabled();
    void Enabled(bool enabled);
    bool Visible();
    void Visible(bool visible);
    void DropTarget(bool accept);  // files dropped on a window reach OnFilesDropped
    void Sunken(bool sunken);      // a sunken frame round framed controls

    // Painting: marks the region (all of the view for null) for repainting;
    // with repaint set it is painted before Invalidate returns.
    void Invalidate(const GRegion *region = nullptr, bool repaint = false);

    // Mouse and keyboard.
    bool GetMouse(GMouse &m, bool screen = false);  // the pointer now; false without one
    void Capture(bool capture);
    bool IsCapturing();
    bool Focus();
    void Focus(bool focus);
    void SetCursor(int shape);  // one of ZUL_CURSOR_*
    // A view that takes text from input methods (OnTextInput) says so, and
    // tells them whenever its caret or its text changed.
    void TextInput(bool enabled);
    void TextInputChanged();

    // Notifications: OnNotify(this, code) on the notify target, or on the
    // parent when there is none. Runs on the user interface thread.
    GView *GetNotify() const { return notify_; }
    void SetNotify(GView *target) { notify_ = target; }
    void SendNotify(int code = 0);

    // Window messages. SendEvent waits for OnEvent on the user interface thread
    // and returns its result (0 when a stopping worker gave up); PostEvent
    // queues the message and returns at once.
    GMessage::Result SendEvent(const GMessage &msg);
    void PostEvent(const GMessage &msg);

    // Calls OnPulse every ms milliseconds on the user interface thread; -1 stops.
    void SetPulse(int ms);

    // Layout: the largest rectangle of a free region (a pointer into it), or null.
    static GRegion *FindLargest(GComplexRegion &region);
    // Offers the free client area to every child in turn (Pour); what a child
    // takes is cut out of the area for the next one.
    void PourChildren();
    // A control placed by a dialog's layout: SetPos leaves it where the layout put it.
    void SetLayoutManaged(bool managed) { layoutManaged_ = managed; }

    // Event hooks, called on the user interface thread.
    virtual void OnCreate() {}
    virtual void OnPaint(GSurface *surface);  // a 32-bit surface of the client size
    virtual void OnMouseClick(GMouse &m) { (void)m; }
    virtual void OnMouseMove(GMouse &m) { (void)m; }
    virtual void OnMouseWheel(double lines) { (void)lines; }  // positive: down
    virtual bool OnKey(GKey &k) { (void)k; return false; }   // true when used
    // Input methods, for a view that called TextInput(true).
    virtual void OnTextInput(const GTextInput &in) { (void)in; }
    virtual GTextInputState TextInputState() { return {}; }
    virtual void OnFocus(bool focus) { (void)focus; }
    virtual int OnHitTest(int x, int y) { (void)x; (void)y; return -1; }
    virtual void OnPosChange() {}
    virtual void OnPulse() {}
    // The default passes the notification on to the parent.
    virtual int OnNotify(GView *ctrl, int flags);
    // A menu command of the window; the default passes it on to the parent.
    virtual int OnCommand(int id, int event, GView *source);
    virtual GMessage::Result OnEvent(GMessage *msg) { (void)msg; return 0; }
    // Takes a place in the free region; true when it took one. The default keeps
    // the view where it is.
    virtual bool Pour(GComplexRegion &free) { (void)free; return false; }

protected:
    explicit GView(QWidget *widget);  // a control over a Qt widget made on the UI thread
    // The widget that child views are placed in.
    virtual QWidget *ChildContainer() const;
    // A child was added or removed.
    virtual void OnChildrenChanged();
    // Text of a native control, for Name(); the default is the stored text.
    virtual std::string WidgetText();
    virtual void SetWidgetText(const std::string &text);
    // A Pour that takes the largest free rectangle whole.
    bool PourLargest(GComplexRegion &free);
    // Adds a child (its widget goes into ChildContainer) and takes one out.
    void Adopt(GView *child);
    void Release(GView *child);
    // Runs fn later on the user interface thread, unless the view is gone by then.
    void PostUi(std::function<void()> fn);

private:
    friend class GViewWidget;
    void WidgetDestroyed();

    struct Alive;
    std::shared_ptr<Alive> alive_;  // lets queued calls see that the view is gone
    QWidget *widget_ = nullptr;
    GView *parent_ = nullptr;
    GView *notify_ = nullptr;
    std::vector<GView *> children_;
    std::string name_;
    QTimer *pulse_ = nullptr;
    int id_ = -1;
    bool layoutManaged_ = false;
    bool capturing_ = false;
};
