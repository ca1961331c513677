/*
 * Keeps a tree of views in step with a tree of Qt widgets. Operations that touch a widget or the
 * child list are wrapped in GUiThread::Call or Get, so a worker waits while they run on the user
 * interface thread, and nested calls there run directly. Queued work instead goes through PostUi,
 * which looks at the shared Alive record first and drops the work once the view is gone. Adding or
 * removing a child leads to PourChildren, which hands out the client area in child order.
 * Notifications and commands climb the parent links until an override handles them.
 */
#include "zul/gui/GView.h"

#include <algorithm>
#include <atomic>

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QInputMethod>
#include <QTimer>
#include <QWidget>

#include "zul/core/GSurface.h"
#include "zul/gui/GUiThread.h"
#include "zul/gui/GViewWidget.h"
#include "zul/gui/GWindow.h"
#include "zul/gui/ZulColour.h"

// Shared with queued calls: view is cleared (on the user interface thread)
// when the view is destroyed.
struct GView::Alive
{
    GView *view = nullptr;
    std::atomic<bool> invalidatePosted{false};
};

namespace
{
// Qt widgets have to be made on the user interface thread. If the waiting worker is asked to stop,
// the result is null and the view starts without a widget, which is why the operations below test
// widget_ first.
QWidget *NewPaintingWidget()
{
    return GUiThread::Get([]() -> QWidget * { return new GViewWidget(GViewWidget::Mode::PAINTS); },
                          static_cast<QWidget *>(nullptr));
}

// GRegion is inclusive while QRect takes a size: 10, 20, 109, 69 becomes a rectangle at 10, 20 of
// 100 by 50. Negative extents are clamped to zero.
QRect ToRect(const GRegion &r)
{
    return QRect(r.x1, r.y1, std::max(0, r.X()), std::max(0, r.Y()));
}
}  // namespace

GView::GView() : GView(NewPaintingWidget())
{
}

GView::GView(QWidget *widget) : alive_(std::make_shared<Alive>()), widget_(widget)
{
    // Set before the early return, so that PostUi works for a view without a widget too.
    alive_->view = this;
    if (!widget_)
        return;
    // Only our own widget class reports its events to a view; other Qt widgets are left as they
    // are.
    if (auto *own = dynamic_cast<GViewWidget *>(widget_))
        own->SetView(this);
    // Qt may destroy the widget first (a parent widget going away).
    QObject::connect(widget_, &QObject::destroyed, widget_, [alive = alive_] {
        if (alive->view)
            alive->view->WidgetDestroyed();
    });
}

// The order matters: first queued calls are cut off, then the children go, then the link to the
// parent, and the widget last, because the children's widgets usually live inside it.
GView::~GView()
{
    GUiThread::Teardown([this] {
        // From here on queued calls find no view, and Release skips the layout when the children
        // below take themselves out. Qt emits destroyed() even with signals blocked, so this also
        // keeps WidgetDestroyed from being called.
        alive_->view = nullptr;
        if (widget_)
            widget_->blockSignals(true);
        while (!children_.empty())
            delete children_.back();  // each child takes itself out of the list
        if (parent_)
            parent_->Release(this);
        if (widget_)
        {
            // Events that Qt sends while the widget is being deleted must not reach the
            // half-destroyed view.
            if (auto *own = dynamic_cast<GViewWidget *>(widget_))
                own->SetView(nullptr);
            delete widget_;
            widget_ = nullptr;
        }
    });
}

// Runs when Qt deletes the widget before the view. The view lives on without one, and its
// operations then return defaults or do nothing.
void GView::WidgetDestroyed()
{
    widget_ = nullptr;
    pulse_ = nullptr;  // a child of the widget
}

QWidget *GView::Handle() const
{
    return widget_;
}

QWidget *GView::ChildContainer() const
{
    return widget_;
}

bool GView::Create(const char *className, GView *parent)
{
    (void)className;
    // Without a usable parent nothing is adopted and OnCreate is not called; the result only tells
    // whether there is a widget.
    if (!parent || parent == this)
        return widget_ != nullptr;
    GUiThread::Call([this, parent] {
        parent->Adopt(this);
        OnCreate();
    });
    // The parent is compared because the call may have been skipped for a stopping worker, leaving
    // a new view without its parent.
    return widget_ != nullptr && parent_ == parent;
}

void GView::Adopt(GView *child)
{
    // Leaving the old parent first keeps a view in one child list at a time. Adopting a child
    // again under the same parent moves it to the end.
    if (child->parent_)
        child->parent_->Release(child);
    child->parent_ = this;
    children_.push_back(child);
    if (child->widget_ && ChildContainer())
    {
        child->widget_->setParent(ChildContainer());
        // Qt hides a widget when its parent changes, so it has to be shown again.
        child->widget_->show();
    }
    OnChildrenChanged();
}

// Changes only the view tree; the widget keeps its Qt parent, and Detach or the destructor deals
// with that. A view that is not in the list is ignored.
void GView::Release(GView *child)
{
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end())
        return;
    children_.erase(it);
    child->parent_ = nullptr;
    // Not while this view is itself being destroyed: the layout would run on an object whose
    // derived part is already gone.
    if (alive_->view)
        OnChildrenChanged();
}

void GView::Detach()
{
    GUiThread::Call([this] {
        if (!parent_)
            return;
        parent_->Release(this);
        if (widget_)
        {
            widget_->hide();
            // Otherwise the old parent's widget would still delete this one. After Detach the old
            // parent no longer deletes the view either, so its owner must.
            widget_->setParent(nullptr);
        }
    });
}

void GView::OnChildrenChanged()
{
    PourChildren();
}

GWindow *GView::GetWindow()
{
    // Starts at the view itself, so a GWindow returns itself.
    for (GView *v = this; v; v = v->parent_)
    {
        if (auto *w = dynamic_cast<GWindow *>(v))
            return w;
    }
    return nullptr;
}

std::vector<GView *> GView::Children() const
{
    return GUiThread::Get([this] { return children_; });
}

GView *GView::FindControl(int id)
{
    return GUiThread::Get(
        [this, id]() -> GView * {
            // Depth first: a child's whole subtree is searched before its next sibling. With
            // children A (id 1, holding C with id 5) and B (id 5), a search for 5 returns C. Views
            // that were never given an id all have -1.
            for (GView *c : children_)
            {
                if (c->id_ == id)
                    return c;
                if (GView *below = c->FindControl(id))
                    return below;
            }
            return nullptr;
        },
        static_cast<GView *>(nullptr));
}

std::string GView::WidgetText()
{
    return name_;
}

void GView::SetWidgetText(const std::string &text)
{
    (void)text;
}

std::string GView::Name()
{
    // Refreshes the stored text from the control and returns a copy of it.
    return GUiThread::Get([this] { return name_ = WidgetText(); });
}

bool GView::Name(const char *text)
{
    // The text is copied before the hand-over, as the caller's buffer may be gone by the time an
    // abandoned call runs. Null counts as empty text.
    GUiThread::Call([this, t = std::string(text ? text : "")] {
        name_ = t;
        SetWidgetText(t);
    });
    return true;
}

int GView::Value()
{
    return 0;
}

void GView::Value(int value)
{
    (void)value;
}

int GView::GetCtrlValue(int id)
{
    // Lookup and read share one trip to the user interface thread, where views are destroyed, so
    // the control cannot vanish between the two. The other control functions here work the same
    // way.
    return GUiThread::Get([this, id] {
        GView *c = FindControl(id);
        return c ? c->Value() : 0;
    });
}

void GView::SetCtrlValue(int id, int value)
{
    GUiThread::Call([this, id, value] {
        if (GView *c = FindControl(id))
            c->Value(value);
    });
}

std::optional<std::string> GView::GetCtrlName(int id)
{
    // No value means there is no such control, or the caller was asked to stop; a control without
    // text gives an empty string.
    return GUiThread::Get([this, id]() -> std::optional<std::string> {
        GView *c = FindControl(id);
        if (!c)
            return std::nullopt;
        return c->Name();
    });
}

void GView::SetCtrlName(int id, const char *text)
{
    GUiThread::Call([this, id, t = std::string(text ? text : "")] {
        if (GView *c = FindControl(id))
            c->Name(t.c_str());
    });
}

bool GView::GetCtrlEnabled(int id)
{
    return GUiThread::Get([this, id] {
        GView *c = FindControl(id);
        return c && c->Enabled();
    });
}

void GView::SetCtrlEnabled(int id, bool enabled)
{
    GUiThread::Call([this, id, enabled] {
        if (GView *c = FindControl(id))
            c->Enabled(enabled);
    });
}

GRegion GView::GetPos()
{
    return GUiThread::Get([this] {
        if (!widget_)
            return GRegion();
        QRect g = widget_->geometry();
        // The right and bottom edges are inclusive: a widget at 10, 20 of 100 by 50 gives 10, 20,
        // 109, 69.
        return GRegion(g.x(), g.y(), g.x() + g.width() - 1, g.y() + g.height() - 1);
    });
}

bool GView::SetPos(const GRegion &pos, bool repaint)
{
    return GUiThread::Get([this, pos, repaint] {
        if (!widget_)
            return false;
        // A control placed by a layout keeps its geometry, yet the result is still true and a
        // requested repaint is still done.
        if (!layoutManaged_)
            widget_->setGeometry(ToRect(pos));
        if (repaint)
            widget_->repaint();
        return true;
    });
}

GRegion GView::GetClient()
{
    return GUiThread::Get([this] {
        if (!widget_)
            return GRegion();
        return GRegion(0, 0, widget_->width() - 1, widget_->height() - 1);
    });
}

int GView::X()
{
    // Goes through the virtual GetClient, so a view that reports a smaller client area gets its
    // width from there.
    return GetClient().X();
}

int GView::Y()
{
    return GetClient().Y();
}

bool GView::Enabled()
{
    return GUiThread::Get([this] { return widget_ && widget_->isEnabled(); });
}

void GView::Enabled(bool enabled)
{
    GUiThread::Call([this, enabled] {
        if (widget_)
            widget_->setEnabled(enabled);
    });
}

bool GView::Visible()
{
    // Asks about the widget's own state: a view inside a hidden parent still counts as visible,
    // which isVisible would deny.
    return GUiThread::Get([this] { return widget_ && !widget_->isHidden(); });
}

void GView::Visible(bool visible)
{
    GUiThread::Call([this, visible] {
        if (widget_)
            widget_->setVisible(visible);
    });
}

void GView::DropTarget(bool accept)
{
    GUiThread::Call([this, accept] {
        if (widget_)
            widget_->setAcceptDrops(accept);
    });
}

void GView::TextInput(bool enabled)
{
    GUiThread::Call([this, enabled] {
        if (widget_)
            widget_->setAttribute(Qt::WA_InputMethodEnabled, enabled);
    });
}

void GView::TextInputChanged()
{
    GUiThread::Call([this] {
        // Makes Qt ask inputMethodQuery again for the caret and the text. Without the focus, the
        // input method is not working with this widget.
        if (widget_ && widget_->hasFocus() && widget_->testAttribute(Qt::WA_InputMethodEnabled))
            QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    });
}

void GView::Sunken(bool sunken)
{
    GUiThread::Call([this, sunken] {
        // The cast gives null for a widget that is not a QFrame, and for no widget, so those are
        // left alone.
        if (auto *frame = qobject_cast<QFrame *>(widget_))
            frame->setFrameStyle(sunken ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
    });
}

void GView::Invalidate(const GRegion *region, bool repaint)
{
    if (!GUiThread::IsCurrent())
    {
        // From a worker: queued, and one pending repaint of the whole view is enough.
        if (!region && alive_->invalidatePosted.exchange(true))
            return;
        // The region belongs to the caller, who does not wait, so it is copied. Requests with a
        // region are each queued; only those for the whole view are merged.
        std::optional<GRegion> r;
        if (region)
            r = *region;
        PostUi([this, r] {
            // Cleared before the view is marked, so that a request arriving from now on queues a
            // new repaint instead of being lost.
            if (!r)
                alive_->invalidatePosted = false;
            Invalidate(r ? &*r : nullptr, false);
        });
        return;
    }
    if (!widget_)
        return;
    if (region)
        repaint ? widget_->repaint(ToRect(*region)) : widget_->update(ToRect(*region));
    else
        repaint ? widget_->repaint() : widget_->update();
}

void GView::PostUi(std::function<void()> fn)
{
    // The check and fn run on the thread that destroys views, so the view cannot go between them.
    // The shared Alive record outlives the view for as long as a call holding it is queued.
    GUiThread::Post([alive = alive_, fn = std::move(fn)] {
        if (alive->view)
            fn();
    });
}

bool GView::GetMouse(GMouse &m, bool screen)
{
    // The state comes back by value instead of being written to m, because an abandoned call may
    // still run after the caller has left. On failure m stays unchanged.
    std::optional<GMouse> now = GUiThread::Get([this, screen]() -> std::optional<GMouse> {
        if (!widget_)
            return std::nullopt;
        QPoint p = QCursor::pos();
        if (!screen)
            p = widget_->mapFromGlobal(p);
        GMouse state;
        state.x = p.x();
        state.y = p.y();
        state.Flags = ZulMouseFlags(QApplication::mouseButtons(), QApplication::keyboardModifiers());
        state.Target = this;
        return state;
    });
    if (now)
        m = *now;
    return now.has_value();
}

void GView::Capture(bool capture)
{
    GUiThread::Call([this, capture] {
        if (!widget_ || capture == capturing_)
            return;
        // Records the request even when no explicit grab is made, and this is what IsCapturing
        // reports.
        capturing_ = capture;
        // While a button is held Qt already sends every move to this widget.
        if (capture && QApplication::mouseButtons() == Qt::NoButton)
            widget_->grabMouse();
        else if (!capture && QWidget::mouseGrabber() == widget_)
            widget_->releaseMouse();
    });
}

bool GView::IsCapturing()
{
    return GUiThread::Get([this] { return capturing_; });
}

bool GView::Focus()
{
    return GUiThread::Get([this] { return widget_ && widget_->hasFocus(); });
}

void GView::Focus(bool focus)
{
    GUiThread::Call([this, focus] {
        if (!widget_)
            return;
        if (focus)
            widget_->setFocus(Qt::OtherFocusReason);
        else
            widget_->clearFocus();
    });
}

void GView::SetCursor(int shape)
{
    GUiThread::Call([this, shape] {
        if (!widget_)
            return;
        switch (shape)
        {
        case ZUL_CURSOR_TEXT: widget_->setCursor(Qt::IBeamCursor); break;
        case ZUL_CURSOR_HAND: widget_->setCursor(Qt::PointingHandCursor); break;
        default: widget_->setCursor(Qt::ArrowCursor); break;
        }
    });
}

void GView::SendNotify(int code)
{
    GUiThread::Call([this, code] {
        // An explicit notify target takes the place of the parent, it does not add to it.
        GView *target = notify_ ? notify_ : parent_;
        if (target)
            target->OnNotify(this, code);
    });
}

int GView::OnNotify(GView *ctrl, int flags)
{
    // The original sender is passed up unchanged, so an ancestor can tell which control it was.
    // With nobody handling it the result is 0.
    return parent_ ? parent_->OnNotify(ctrl, flags) : 0;
}

int GView::OnCommand(int id, int event, GView *source)
{
    return parent_ ? parent_->OnCommand(id, event, source) : 0;
}

GMessage::Result GView::SendEvent(const GMessage &msg)
{
    // A copy shared with the call, since an abandoned one may outlive the caller's message.
    // Changes OnEvent makes to it do not reach the caller.
    auto copy = std::make_shared<GMessage>(msg);
    return GUiThread::Get([this, copy] { return OnEvent(copy.get()); }, GMessage::Result(0));
}

void GView::PostEvent(const GMessage &msg)
{
    auto copy = std::make_shared<GMessage>(msg);
    PostUi([this, copy] { OnEvent(copy.get()); });
}

void GView::SetPulse(int ms)
{
    GUiThread::Call([this, ms] {
        if (ms <= 0)
        {
            delete pulse_;
            pulse_ = nullptr;
            return;
        }
        if (!widget_)
            return;
        if (!pulse_)
        {
            // A child of the widget, so the timer ends with it. A later SetPulse reuses it, and
            // start then restarts it with the new interval.
            pulse_ = new QTimer(widget_);
            QObject::connect(pulse_, &QTimer::timeout, pulse_, [this] { OnPulse(); });
        }
        pulse_->start(ms);
    });
}

GRegion *GView::FindLargest(GComplexRegion &region)
{
    GRegion *best = nullptr;
    std::int64_t bestArea = 0;
    for (GRegion *r = region.First(); r; r = region.Next())
    {
        // Computed in 64 bits, as 50000 by 50000 already exceeds a 32-bit int. Valid is asked as
        // well because two negative sides multiply to a positive area.
        std::int64_t area = std::int64_t(r->X()) * r->Y();
        if (r->Valid() && area > bestArea)
        {
            // On equal areas the first rectangle stays. The pointer leads into the region, so it
            // must be used before the region changes.
            best = r;
            bestArea = area;
        }
    }
    return best;
}

bool GView::PourLargest(GComplexRegion &free)
{
    GRegion *largest = FindLargest(free);
    if (!largest)
        return false;
    // Does not shrink the free region itself; PourChildren cuts out the position taken.
    SetPos(*largest);
    return true;
}

void GView::PourChildren()
{
    GUiThread::Call([this] {
        GComplexRegion free(GetClient());
        // Walks a copy, because a Pour may change the child list. Earlier children choose first:
        // if one takes the top 20 rows of a 200 by 100 client, the next is offered 0, 20, 199, 99.
        for (GView *c : std::vector<GView *>(children_))
        {
            if (c->Pour(free))
                free.Subtract(c->GetPos());
        }
    });
}

// The widget is marked opaque, so Qt clears nothing first, and the surface is kept between paints.
// An override that leaves parts unpainted shows old pixels there.
void GView::OnPaint(GSurface *surface)
{
    surface->Colour(ZulColour(10), 24);
    surface->Rectangle();
}
