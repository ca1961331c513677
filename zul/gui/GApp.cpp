#include "zul/gui/GApp.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>

#include "zul/gui/GFont.h"
#include "zul/gui/GUiThread.h"
#include "zul/gui/GWindow.h"

#include <malloc.h>

GApp::GApp(int &argc, char **argv)
{
    // Pictures of a quarter megabyte and more (thumbnail strips, decoded
    // images) are mapped on their own and go back to the system when freed.
    // Left to itself, glibc raises this limit after the first such free, and
    // later pictures stay resident in its heaps, scattered over the threads'
    // arenas, long after a view has dropped them.
    ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    if (!QApplication::instance())
        app_ = std::make_unique<QApplication>(argc, argv);
    // Windows are deleted when they close, and the loop ends after the last
    // one is gone (GWindow), so that destructors run before Run returns.
    QApplication::setQuitOnLastWindowClosed(false);
    for (int i = 1; i < argc; ++i)
        args_.emplace_back(argv[i]);
    TheApp = this;
}

GFont *GApp::SystemFont()
{
    if (!systemFont_)
    {
        QFont font = QApplication::font();
        systemFont_ = std::make_unique<GFont>(font.family().toUtf8().constData(),
                                              font.pointSize() > 0 ? font.pointSize() : 10);
        systemFont_->Create();
    }
    return systemFont_.get();
}

GApp::~GApp()
{
    for (GWindow *w : GWindow::Windows())
        delete w;
    systemFont_.reset();
    app_.reset();
    TheApp = nullptr;
}

bool GApp::Run(bool loop)
{
    if (loop)
        QApplication::exec();
    else
        QApplication::processEvents();
    return true;
}

void GApp::Exit(int code)
{
    // Queued, so that a menu command asking for it is not deleting the menu
    // it is running in.
    GUiThread::Post([code] {
        for (GWindow *w : GWindow::Windows())
            delete w;
        QCoreApplication::exit(code);
    });
}

void GApp::OnCmdLine(const std::vector<std::string> &args)
{
    std::vector<std::string> files;
    for (const std::string &arg : args)
    {
        QFileInfo info(QString::fromStdString(arg));
        if (info.exists())
            files.push_back(info.absoluteFilePath().toStdString());
    }
    if (!files.empty())
        OnReceiveFiles(files);
}

void GApp::OnReceiveFiles(const std::vector<std::string> &files)
{
    if (GWindow *w = AppWindow())
        w->OnFilesDropped(files);
}

GWindow *GApp::AppWindow() const
{
    std::vector<GWindow *> windows = GWindow::Windows();
    return windows.empty() ? nullptr : windows.front();
}
