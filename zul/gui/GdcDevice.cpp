/*
 * Reports the primary screen's size and depth, read afresh on the user interface thread at each
 * call. The first device constructed is the one Instance returns; one constructed while it lives
 * does not take its place.
 */
#include "zul/gui/GdcDevice.h"

#include <atomic>

#include <QGuiApplication>
#include <QScreen>

#include "zul/gui/GUiThread.h"

namespace
{
std::atomic<GdcDevice *> instance{nullptr};

QScreen *Primary()
{
    // Without an application object there is no screen, and X and Y give 0.
    return QGuiApplication::instance() ? QGuiApplication::primaryScreen() : nullptr;
}
}  // namespace

GdcDevice::GdcDevice()
{
    GdcDevice *none = nullptr;
    instance.compare_exchange_strong(none, this);
}

GdcDevice::~GdcDevice()
{
    GdcDevice *self = this;
    instance.compare_exchange_strong(self, nullptr);
}

GdcDevice *GdcDevice::Instance()
{
    return instance.load();
}

int GdcDevice::GetBits()
{
    return GUiThread::Get([] {
        QScreen *screen = Primary();
        // X servers report 24 for 32-bit pixels; surfaces of either depth work.
        return screen && screen->depth() > 0 ? screen->depth() : 32;
    });
}

int GdcDevice::X()
{
    return GUiThread::Get([] { return Primary() ? Primary()->geometry().width() : 0; });
}

int GdcDevice::Y()
{
    return GUiThread::Get([] { return Primary() ? Primary()->geometry().height() : 0; });
}
