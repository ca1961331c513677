/*
 * Wraps a QTabWidget and puts off the filling of a page until it is first shown. Append makes the
 * page, inserts its tab and then either runs the fill at once or leaves it to a FillOnFirstShow
 * watching the page. Append and Value(index) raise quiet_ round their changes, so that these send
 * no PAGE_CHANGED. The watchers share the filling_ flag, through which the destructor calls off
 * fills still waiting.
 */
#include "zul/gui/GTabView.h"

#include <QEvent>
#include <QTabWidget>

#include "zul/gui/GTabPage.h"
#include "zul/gui/GUiThread.h"

namespace
{
QWidget *NewTabWidget()
{
    return GUiThread::Get([]() -> QWidget * { return new QTabWidget; }, static_cast<QWidget *>(nullptr));
}

QTabWidget *Tabs(QWidget *widget)
{
    return qobject_cast<QTabWidget *>(widget);
}

// Runs a fill on the first show event of the widget it watches, before the
// widget sees it, then stops watching; nothing once filling is cleared.
class FillOnFirstShow : public QObject
{
public:
    // The page is the Qt parent, so a page deleted before it was ever shown takes its watcher
    // along.
    FillOnFirstShow(QWidget *page, std::function<void()> fill, std::shared_ptr<std::atomic<bool>> filling)
        : QObject(page), fill_(std::move(fill)), filling_(std::move(filling))
    {
        page->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && *filling_)
        {
            // Unhooked before fill runs, so that a show event raised by the fill itself cannot
            // start it again.
            watched->removeEventFilter(this);
            // Moved to a local so that the running function does not depend on this object, which
            // deleteLater frees only once control is back in the event loop.
            std::function<void()> fill = std::move(fill_);
            deleteLater();
            fill();
        }
        return false;
    }

private:
    std::function<void()> fill_;
    std::shared_ptr<std::atomic<bool>> filling_;
};
}  // namespace

GTabView::GTabView(int id) : GView(NewTabWidget())
{
    SetId(id);
    if (QTabWidget *tabs = Tabs(Handle()))
    {
        tabs->setDocumentMode(false);
        QObject::connect(tabs, &QTabWidget::currentChanged, tabs, [this](int) {
            if (!quiet_)
                SendNotify(PAGE_CHANGED);
        });
    }
}

// This body runs before the base class destructor, and the watchers' shared pointers keep the flag
// readable after the member itself is gone.
GTabView::~GTabView()
{
    *filling_ = false;
}

GTabPage *GTabView::Append(const char *name, int where, std::function<void()> fill)
{
    return GUiThread::Get(
        [this, title = std::string(name ? name : ""), where, fill = std::move(fill)]() mutable -> GTabPage * {
            QTabWidget *tabs = Tabs(Handle());
            if (!tabs)
                return nullptr;
            auto *page = new GTabPage(title.c_str());
            // GTabPage::Name needs this pointer to find and relabel its tab.
            page->tabs_ = this;
            quiet_ = true;  // the first page becoming current is no user's choice
            Adopt(page);
            tabs->insertTab(where < 0 ? tabs->count() : where, page->Handle(), QString::fromStdString(title));
            quiet_ = false;
            // Only once it is among the tabs is the page shown as the current one.
            if (fill && page->Handle()->isVisible())
                fill();
            else if (fill)
                new FillOnFirstShow(page->Handle(), std::move(fill), filling_);
            return page;
        },
        static_cast<GTabPage *>(nullptr));
}

int GTabView::GetTabs()
{
    return GUiThread::Get([this] { return Tabs(Handle()) ? Tabs(Handle())->count() : 0; });
}

GTabPage *GTabView::TabAt(int index)
{
    return GUiThread::Get(
        [this, index]() -> GTabPage * {
            QTabWidget *tabs = Tabs(Handle());
            if (!tabs || index < 0 || index >= tabs->count())
                return nullptr;
            QWidget *w = tabs->widget(index);
            // Matched by widget, because a page inserted at where need not have the same index
            // among the children.
            for (GView *c : Children())
            {
                if (c->Handle() == w)
                    return dynamic_cast<GTabPage *>(c);
            }
            return nullptr;
        },
        static_cast<GTabPage *>(nullptr));
}

int GTabView::Value()
{
    // -1 also when there are no pages.
    return GUiThread::Get([this] { return Tabs(Handle()) ? Tabs(Handle())->currentIndex() : -1; });
}

void GTabView::Value(int index)
{
    GUiThread::Call([this, index] {
        QTabWidget *tabs = Tabs(Handle());
        if (!tabs || index < 0 || index >= tabs->count())
            return;
        // currentChanged is emitted inside setCurrentIndex, so the flag needs to cover only that
        // call.
        quiet_ = true;
        tabs->setCurrentIndex(index);
        quiet_ = false;
    });
}

bool GTabView::Pour(GComplexRegion &free)
{
    return PourLargest(free);
}

void GTabView::OnChildrenChanged()
{
    // Pages are placed by the tab widget, not poured.
}
