/*
 * Ties a GWindow to a QMainWindow frame and to a GViewWidget in its centre that holds the
 * children. Moves, resizes, drops and closing arrive as Qt events and reach the GWindow through
 * the pointer set by SetWindow; calls that change or query the frame run on the user interface
 * thread through GUiThread. Moves and resizes end in PourChildren. Closing posts the deletion of
 * the GWindow, and when the last one has gone the application quits.
 */
#include "zul/gui/GWindow.h"

#include <algorithm>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

#include "zul/gui/GMenu.h"
#include "zul/gui/GUiThread.h"
#include "zul/gui/GViewWidget.h"
#include "zul/gui/GWin32Class.h"

namespace
{
// The windows that exist, oldest first; user interface thread only.
std::vector<GWindow *> &AllWindows()
{
    static std::vector<GWindow *> windows;
    return windows;
}

// Keeps the order of the URLs and leaves out those that are not local, so a mixed drop yields just
// its local part.
std::vector<std::string> LocalPaths(const QMimeData *data)
{
    std::vector<std::string> paths;
    if (!data)
        return paths;
    for (const QUrl &url : data->urls())
    {
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    }
    return paths;
}
}  // namespace

// The top-level Qt window of a GWindow.
class GWindowWidget : public QMainWindow
{
public:
    // Drops are off until setAcceptDrops(true) is called on the frame; DropFiles tests the same
    // flag.
    GWindowWidget() { setAcceptDrops(false); }
    void SetWindow(GWindow *window) { window_ = window; }

protected:
    void moveEvent(QMoveEvent *e) override
    {
        QMainWindow::moveEvent(e);
        if (window_)
            window_->OnPosChange();
    }

    void resizeEvent(QResizeEvent *e) override
    {
        QMainWindow::resizeEvent(e);
        if (window_)
            window_->OnPosChange();
    }

    void closeEvent(QCloseEvent *e) override
    {
        e->accept();
        // Once ~GWindow has cleared the pointer there is nothing left to delete.
        if (!window_)
            return;
        // Deleting the window inside its own event would pull the widget from
        // under Qt: the GWindow goes right after, before the loop waits again.
        window_->PostUi([w = window_] {
            // The destructor takes the window out of AllWindows, so an empty list afterwards means
            // that it was the last.
            delete w;
            if (AllWindows().empty())
                QCoreApplication::quit();
        });
    }

    void dragEnterEvent(QDragEnterEvent *e) override
    {
        // A drag without local paths is not accepted here, so Qt sends no drop event for it.
        if (!LocalPaths(e->mimeData()).empty())
            e->acceptProposedAction();
    }

    void dropEvent(QDropEvent *e) override
    {
        std::vector<std::string> paths = LocalPaths(e->mimeData());
        if (paths.empty() || !window_)
            return;
        e->acceptProposedAction();
        window_->DropFiles(paths);
    }

private:
    GWindow *window_ = nullptr;
};

namespace
{
QWidget *NewWindowWidget()
{
    return GUiThread::Get([]() -> QWidget * { return new GWindowWidget; }, static_cast<QWidget *>(nullptr));
}

GWindowWidget *Frame(QWidget *widget)
{
    // There is no run-time check: the cast holds because the constructor gives GView a
    // GWindowWidget or null.
    return static_cast<GWindowWidget *>(widget);
}
}  // namespace

GWindow::GWindow() : GView(NewWindowWidget())
{
    GUiThread::Call([this] {
        // A window whose frame is null is listed too, so the other methods test Handle() or
        // client_ before use.
        AllWindows().push_back(this);
        GWindowWidget *frame = Frame(Handle());
        if (!frame)
            return;
        frame->SetWindow(this);
        auto *client = new GViewWidget(GViewWidget::Mode::CLIENT);
        client->SetView(this);
        client_ = client;
        // The frame takes ownership of the client widget; client_ is a QPointer and turns null
        // when Qt deletes it.
        frame->setCentralWidget(client_);
    });
}

// Unlinks both widgets before the base destructor runs, so that a late Qt event no longer calls
// into this object.
GWindow::~GWindow()
{
    GUiThread::Teardown([this] {
        auto &all = AllWindows();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
        if (GWindowWidget *frame = Frame(Handle()))
            frame->SetWindow(nullptr);
        if (auto *client = static_cast<GViewWidget *>(client_.data()))
            client->SetView(nullptr);
        delete menu_;
        menu_ = nullptr;
    });
}

std::vector<GWindow *> GWindow::Windows()
{
    // The caller gets a copy and can loop over it while windows open or close, but a pointer in it
    // goes stale when its window is deleted.
    return GUiThread::Get([] { return AllWindows(); });
}

QWidget *GWindow::ChildContainer() const
{
    return client_;
}

void GWindow::OnChildrenChanged()
{
    PourChildren();
}

bool GWindow::Create(const char *className, GView *parent)
{
    (void)parent;
    return GUiThread::Get([this, name = std::string(className ? className : "")] {
        QWidget *frame = Handle();
        if (!frame)
            return false;
        // An empty or unknown class name is no error: the window keeps the icon it had.
        if (GWin32Class *cls = GWin32Class::Find(name.c_str()); cls && !cls->Icon.isNull())
            frame->setWindowIcon(cls->Icon);
        frame->show();
        OnCreate();
        return true;
    });
}

std::string GWindow::Name()
{
    return GUiThread::Get([this] {
        // title_ holds the last title seen, which is the answer once the frame has gone.
        if (Handle())
            title_ = Handle()->windowTitle().toStdString();
        return title_;
    });
}

bool GWindow::Name(const char *text)
{
    return GUiThread::Get([this, t = std::string(text ? text : "")] {
        title_ = t;
        if (Handle())
            Handle()->setWindowTitle(QString::fromStdString(t));
        // Without a frame the text is still stored in title_, but the result is false.
        return Handle() != nullptr;
    });
}

GRegion GWindow::GetPos()
{
    return GUiThread::Get([this] {
        QWidget *frame = Handle();
        if (!frame)
            return GRegion();
        QPoint p = frame->pos();
        // A frame at 100, 50 that is 300 wide and 200 high gives 100, 50, 400, 250; SetPos
        // subtracts the corners and gets 300 by 200 back.
        return GRegion(p.x(), p.y(), p.x() + frame->width(), p.y() + frame->height());
    });
}

bool GWindow::SetPos(const GRegion &pos, bool repaint)
{
    return GUiThread::Get([this, pos, repaint] {
        QWidget *frame = Handle();
        if (!frame)
            return false;
        frame->move(pos.x1, pos.y1);
        // An empty or inverted rectangle still leaves a window of at least 1 by 1.
        frame->resize(std::max(1, pos.x2 - pos.x1), std::max(1, pos.y2 - pos.y1));
        if (repaint)
            frame->repaint();
        return true;
    });
}

GRegion GWindow::GetClient()
{
    return GUiThread::Get([this] {
        if (!client_)
            return GRegion();
        // Unlike in GetPos, right and bottom are the last pixels inside: 300 by 200 gives 0, 0,
        // 299, 199.
        return GRegion(0, 0, client_->width() - 1, client_->height() - 1);
    });
}

void GWindow::MoveOnScreen()
{
    GUiThread::Call([this] {
        QWidget *frame = Handle();
        if (!frame)
            return;
        QRect window(frame->pos(), frame->size());
        QScreen *best = nullptr;
        std::int64_t bestArea = 0;
        for (QScreen *screen : QGuiApplication::screens())
        {
            QRect common = screen->availableGeometry().intersected(window);
            // Widened before the multiplication, so that large sizes cannot overflow an int.
            std::int64_t area = std::int64_t(common.width()) * common.height();
            // A screen that shares nothing with the window has area 0 and is not chosen; if that
            // holds for all of them, the primary screen is taken below.
            if (area > bestArea)
            {
                best = screen;
                bestArea = area;
            }
        }
        if (!best)
            best = QGuiApplication::primaryScreen();
        if (!best)
            return;
        // QRect's right() is the last column inside, hence the + 1 below. With an area from 0 to
        // 1919, a window 800 wide at 1500 moves to 1920 - 800 = 1120; one 2000 wide would get -80,
        // which max raises to 0.
        QRect area = best->availableGeometry();
        // Keep the window inside; one too large keeps its top left corner visible.
        int x = std::max(area.left(), std::min(window.x(), area.right() + 1 - window.width()));
        int y = std::max(area.top(), std::min(window.y(), area.bottom() + 1 - window.height()));
        if (x != window.x() || y != window.y())
            frame->move(x, y);
    });
}

void GWindow::SetAlwaysOnTop(bool onTop)
{
    GUiThread::Call([this, onTop] {
        QWidget *frame = Handle();
        if (!frame || frame->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
            return;
        // Visibility and position are read before the flag changes, because the change hides the
        // window; one that was hidden already stays hidden.
        bool shown = frame->isVisible();
        QPoint at = frame->pos();
        frame->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);  // hides the window
        if (shown)
        {
            frame->move(at);
            frame->show();
        }
    });
}

bool GWindow::GetAlwaysOnTop()
{
    return GUiThread::Get([this] {
        return Handle() && Handle()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

void GWindow::DropFiles(const std::vector<std::string> &files)
{
    if (Handle() && Handle()->acceptDrops())
        OnFilesDropped(files);
}

void GWindow::OnPosChange()
{
    PourChildren();
}

int GWindow::OnNotify(GView *ctrl, int flags)
{
    (void)ctrl;
    (void)flags;
    return 0;
}

int GWindow::OnCommand(int id, int event, GView *source)
{
    (void)id;
    (void)event;
    (void)source;
    return 0;
}
