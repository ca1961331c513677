#include "magnifier/QtScreenSource.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include "zul/core/GSurface.h"
#include "zul/gui/GUiThread.h"
#include "zul/gui/GdcDevice.h"

namespace
{
bool HaveScreens()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

// Puts a grabbed picture into the surface with its top left at (x, y).
bool CopyImage(const QImage &image, GSurface &into, int x, int y)
{
    GMemDC rgb;
    if (image.isNull() || !rgb.Create(image.width(), image.height(), 32))
        return false;
    // RGB32 pixels are the 32-bit surface's blue, green, red, alpha bytes.
    const std::size_t bytes = std::size_t(image.width()) * 4;
    for (int row = 0; row < image.height(); row++)
        std::memcpy(rgb[row], image.constScanLine(row), bytes);
    into.Blt(x, y, &rgb);
    return true;
}
}  // namespace

int QtScreenSource::Depth()
{
    GdcDevice *device = GdcDevice::Instance();
    return device ? device->GetBits() : 32;
}

bool QtScreenSource::Pointer(int &x, int &y)
{
    std::optional<QPoint> at = GUiThread::Get([]() -> std::optional<QPoint> {
        if (!HaveScreens() || QGuiApplication::screens().isEmpty())
            return std::nullopt;
        return QCursor::pos();
    });
    if (!at)
        return false;
    x = at->x();
    y = at->y();
    return true;
}

bool QtScreenSource::Capture(GSurface &into, int left, int top)
{
    if (!HaveScreens() || QGuiApplication::screens().isEmpty())
        return false;
    const QRect wanted(left, top, into.X(), into.Y());
    // A rectangle near a screen's edge may reach onto its neighbour.
    for (QScreen *screen : QGuiApplication::screens())
    {
        const QRect area = screen->geometry();
        const QRect part = wanted & area;
        if (part.isEmpty())
            continue;
        QImage image = screen->grabWindow(0, part.x() - area.x(), part.y() - area.y(), part.width(), part.height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
        // A scaled screen delivers device pixels: keep one per desktop pixel.
        if (image.size() != part.size() && !image.isNull())
            image = image.scaled(part.size());
        // A platform that lets no program read the screen (Wayland) gives
        // nothing: no colour must then be read off the unfilled surface.
        if (!CopyImage(image, into, part.x() - left, part.y() - top))
            return false;
    }
    return true;
}
