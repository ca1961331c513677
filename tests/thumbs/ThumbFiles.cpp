/*
 * Draws test pictures whose pixels follow from their position, so a test can work out what a
 * painted pixel should be without keeping a copy. It also sizes a view together with its surface,
 * overrides environment variables for a while, and brings up the application before a fixture's
 * views exist. At the end of a test it handles events until no loader is alive.
 */
#include "ThumbFiles.h"

#include <QImage>

#include <cstdlib>
#include <filesystem>

#include "gui/GuiTestApp.h"
#include "thumbs/GThumbLoader.h"
#include "thumbs/GThumbView.h"
#include "zul/core/GSurface.h"

COLOUR PatternAt(int x, int y)
{
    return Rgb24((x * 7) & 255, (y * 5) & 255, (x + y) & 255);
}

bool WriteImage(const std::string &path, int w, int h, const char *format)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const COLOUR c = PatternAt(x, y);
            row[x] = qRgb(int(c & 255), int((c >> 8) & 255), int((c >> 16) & 255));
        }
    }
    return image.save(QString::fromStdString(path), format, 95);
}

ThumbFolder::ThumbFolder()
{
    TestApp();
}

bool SizeView(GThumbView &view, GMemDC &surface, int width, int height)
{
    view.SetPos(GRegion(0, 0, width - 1, height - 1));
    const int bar = width - view.X();
    // The first SetPos shows how much width the scroll bar takes from the client area; the second
    // adds that amount back.
    view.SetPos(GRegion(0, 0, width + bar - 1, height - 1));
    return view.X() == width && surface.Create(width, height, 32);
}

EnvOverride::EnvOverride(const char *name, const std::string &value) : name_(name)
{
    // The old value is copied before setenv, which may invalidate the pointer. had_ keeps an unset
    // variable apart from an empty one.
    const char *old = std::getenv(name);
    had_ = old != nullptr;
    if (old)
        saved_ = old;
    ::setenv(name, value.c_str(), 1);
}

EnvOverride::~EnvOverride()
{
    if (had_)
        ::setenv(name_.c_str(), saved_.c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

void ThumbFolder::TearDown()
{
    EXPECT_TRUE(WaitUntil([] { return GThumbLoader::Alive() == 0; })) << "a loader never ended";
}
