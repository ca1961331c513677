/*
 * Makes fonts from a stored face and point size; the caller owns the font that CreateFont returns.
 */
#include "zul/gui/GdcFontType.h"

#include <memory>

#include "zul/gui/GFont.h"

GdcFontType::GdcFontType(const char *face, int pointSize) : face_(face ? face : ""), pointSize_(pointSize)
{
}

GFont *GdcFontType::CreateFont(int flags) const
{
    auto font = std::make_unique<GFont>(face_.c_str(), pointSize_);
    if (!font->Create(nullptr, -1, flags))
        return nullptr;
    return font.release();
}
