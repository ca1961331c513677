/*
 * Keeps a tab page's title in title_ and copies later changes to the tab's label, which it reaches
 * through the tabs_ pointer set by GTabView::Append.
 */
#include "zul/gui/GTabPage.h"

#include <QTabWidget>

#include "zul/gui/GDialogResource.h"
#include "zul/gui/GTabView.h"
#include "zul/gui/GUiThread.h"
#include "zul/gui/GViewWidget.h"

namespace
{
QWidget *NewPageWidget()
{
    return GUiThread::Get([]() -> QWidget * { return new GViewWidget(GViewWidget::Mode::CONTAINER); },
                          static_cast<QWidget *>(nullptr));
}
}  // namespace

GTabPage::GTabPage(const char *name) : GView(NewPageWidget()), title_(name ? name : "")
{
}

std::string GTabPage::Name()
{
    return GUiThread::Get([this] { return title_; });
}

bool GTabPage::Name(const char *text)
{
    return GUiThread::Get([this, t = std::string(text ? text : "")] {
        title_ = t;
        auto *tabs = tabs_ ? qobject_cast<QTabWidget *>(tabs_->Handle()) : nullptr;
        // indexOf gives -1 when the page is not among the tabs; the title is then only stored, and
        // the call still returns true.
        int index = tabs ? tabs->indexOf(Handle()) : -1;
        if (index >= 0)
            tabs->setTabText(index, QString::fromStdString(t));
        return true;
    });
}

bool GTabPage::Append(GView *view)
{
    return view && view->Attach(this);
}

bool GTabPage::AppendDialogFromResource(int id)
{
    // An unknown id gives null, and the page stays as it was.
    const GDialogResource *dialog = GDialogResource::Find(id);
    return dialog && dialog->Build(this);
}
