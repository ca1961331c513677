// A description of a font (face and size) that can make fonts.
#pragma once

#include <string>

class GFont;

class GdcFontType
{
public:
    explicit GdcFontType(const char *face = nullptr, int pointSize = -1);

    // A new font of this type, created; null when it cannot be loaded.
    GFont *CreateFont(int flags = 0) const;
    const char *Face() const { return face_.c_str(); }
    int PointSize() const { return pointSize_; }

private:
    std::string face_;
    int pointSize_;
};
