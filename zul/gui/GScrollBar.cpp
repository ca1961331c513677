#include "zul/gui/GScrollBar.h"

#include <algorithm>

#include <QScrollBar>

#include "zul/gui/GUiThread.h"

// The limits are those of the original platform: the bar's position may be
// set anywhere from min to max, while the user can drag it to max - page + 1,
// where the last page is in view. Qt's range is the part the user can reach;
// a position beyond it is kept here.
namespace
{
QWidget *NewScrollBar(bool vertical)
{
    return GUiThread::Get(
        [vertical]() -> QWidget * { return new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal); },
        static_cast<QWidget *>(nullptr));
}
}  // namespace

GScrollBar::GScrollBar(bool vertical, int id) : GView(NewScrollBar(vertical)), vertical_(vertical)
{
    SetId(id);
    if (auto *bar = qobject_cast<QScrollBar *>(Handle()))
    {
        QObject::connect(bar, &QScrollBar::valueChanged, bar, [this](int v) {
            // While the program moves the bar, Qt clamps it to the part the
            // user can reach; the position set stays the one kept here.
            if (quiet_)
                return;
            value_ = v;
            SendNotify(0);
        });
    }
}

int GScrollBar::Value()
{
    return GUiThread::Get([this] { return value_; });
}

void GScrollBar::Value(int position)
{
    GUiThread::Call([this, position] {
        value_ = std::clamp(position, min_, std::max(min_, max_));
        quiet_ = true;
        if (auto *bar = qobject_cast<QScrollBar *>(Handle()))
            bar->setValue(value_);
        quiet_ = false;
    });
}

void GScrollBar::SetLimits(int min, int max)
{
    GUiThread::Call([this, min, max] {
        min_ = min;
        max_ = std::max(min, max);
        Apply();
    });
}

void GScrollBar::GetLimits(int &min, int &max)
{
    std::pair<int, int> limits = GUiThread::Get([this] { return std::pair(min_, max_); });
    min = limits.first;
    max = limits.second;
}

void GScrollBar::SetPage(int size)
{
    GUiThread::Call([this, size] {
        page_ = std::max(1, size);
        Apply();
    });
}

int GScrollBar::Page()
{
    return GUiThread::Get([this] { return page_; });
}

void GScrollBar::Apply()
{
    auto *bar = qobject_cast<QScrollBar *>(Handle());
    if (!bar)
        return;
    quiet_ = true;
    int reachable = std::max(min_, max_ - page_ + 1);
    bar->setRange(min_, reachable);
    bar->setPageStep(page_);
    value_ = std::clamp(value_, min_, max_);
    bar->setValue(value_);
    quiet_ = false;
}
