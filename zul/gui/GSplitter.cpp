/*
 * Wraps a Qt splitter so that its split can be set before the widget has a size or both its views.
 * Split, IsVertical and SetView put the wanted size in pending and call Apply, which waits for two
 * children and a positive length; resizeEvent tries again. While a size is pending, Split()
 * answers from split_, afterwards from the widget's real sizes. The views sit in a_ and b_, which
 * OnChildrenChanged empties when a view goes some other way.
 */
#include "zul/gui/GSplitter.h"

#include <algorithm>

#include <QResizeEvent>
#include <QSplitter>

#include "zul/gui/GUiThread.h"

namespace
{
// Applies the split once the splitter has its first real size; before that
// Qt would share the space by the ratio of the sizes instead.
class SplitterWidget : public QSplitter
{
public:
    int pending = -1;

    void Apply()
    {
        if (pending >= 0 && count() == 2 && Length() > 0)
        {
            // With a length of 400, pending 150 and a handle of 5, the sides get 150 and 245; a
            // pending beyond the length gives the second 0.
            setSizes({pending, std::max(0, Length() - pending - handleWidth())});
            pending = -1;
        }
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        QSplitter::resizeEvent(e);
        Apply();
    }

private:
    int Length() const { return orientation() == Qt::Horizontal ? width() : height(); }
};

QWidget *NewSplitter()
{
    return GUiThread::Get(
        []() -> QWidget * {
            auto *s = new SplitterWidget;
            s->setChildrenCollapsible(false);
            return s;
        },
        static_cast<QWidget *>(nullptr));
}

SplitterWidget *Widget(QWidget *w)
{
    return static_cast<SplitterWidget *>(w);
}
}  // namespace

GSplitter::GSplitter() : GView(NewSplitter())
{
}

void GSplitter::Split(int pixels)
{
    GUiThread::Call([this, pixels] {
        split_ = std::max(0, pixels);
        if (SplitterWidget *s = Widget(Handle()))
        {
            s->pending = split_;
            s->Apply();
        }
    });
}

int GSplitter::Split()
{
    return GUiThread::Get([this] {
        SplitterWidget *s = Widget(Handle());
        if (!s || s->pending >= 0 || s->count() < 1)
            return split_;
        return s->sizes().value(0, split_);
    });
}

void GSplitter::IsVertical(bool vertical)
{
    GUiThread::Call([this, vertical] {
        SplitterWidget *s = Widget(Handle());
        if (!s)
            return;
        // Qt names the direction in which the views are laid out, so a vertical bar is
        // Qt::Horizontal.
        s->setOrientation(vertical ? Qt::Horizontal : Qt::Vertical);
        // Brings back the size last given to Split, not one reached by dragging; -1 leaves the
        // sharing to Qt.
        s->pending = split_;
        s->Apply();
    });
}

bool GSplitter::IsVertical()
{
    return GUiThread::Get([this] { return Handle() && Widget(Handle())->orientation() == Qt::Horizontal; });
}

void GSplitter::SetViewA(GView *view, bool border)
{
    SetView(a_, 0, view, border);
}

void GSplitter::SetViewB(GView *view, bool border)
{
    SetView(b_, 1, view, border);
}

void GSplitter::SetView(GView *&slot, int index, GView *view, bool border)
{
    GUiThread::Call([this, &slot, index, view, border] {
        // Placing the same view again must stop here, or it would be deleted below and then used.
        if (slot == view)
            return;
        delete slot;
        slot = view;
        SplitterWidget *s = Widget(Handle());
        if (!view || !s)
            return;
        view->Attach(this);
        view->Sunken(border);
        if (view->Handle())
            s->insertWidget(index, view->Handle());
        // Stretch 0 for the first side and 1 for the second: space gained in a resize goes to the
        // second.
        s->setStretchFactor(index, index == 0 ? 0 : 1);
        s->pending = split_;
        s->Apply();
    });
}

void GSplitter::OnChildrenChanged()
{
    // A side whose view was deleted elsewhere is empty.
    std::vector<GView *> children = Children();
    auto present = [&children](GView *v) { return std::find(children.begin(), children.end(), v) != children.end(); };
    if (a_ && !present(a_))
        a_ = nullptr;
    if (b_ && !present(b_))
        b_ = nullptr;
}

bool GSplitter::Pour(GComplexRegion &free)
{
    return PourLargest(free);
}
