// A font that draws single-byte text onto memory surfaces.
//
// Bytes below 0x80 are ASCII. With a code page set, bytes of 0x80 and above
// are that code page's characters; without one (code page 0) a text that is
// valid UTF-8 is drawn as UTF-8 and anything else as ISO-8859-1. The width
// table holds the advance of every byte value (in the code page, or
// ISO-8859-1), so a caller can measure a text with no drawing call per byte.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "zul/gui/GdcFont.h"

class QFont;
class QPainter;
class QRawFont;

class GFont : public GdcFont
{
public:
    // Nothing is loaded until Create; face and size are kept for it.
    explicit GFont(const char *face = nullptr, int pointSize = -1);
    ~GFont() override;
    GFont(const GFont &other);
    GFont &operator=(const GFont &other);

    // Loads the face at the size (null face or size -1: keep the one given
    // before). A face that is not installed gives the desktop's fixed-width
    // font for fixed-width names ("Courier New", anything with "Mono" or
    // "Courier") and the general font for others. flags: reserved, 0.
    bool Create(const char *face = nullptr, int pointSize = -1, int flags = 0);
    bool IsValid() const;
    const char *Face() const { return face_.c_str(); }
    int PointSize() const { return pointSize_; }

    using GdcFont::CodePage;
    void CodePage(int index) override;

    // Draws len bytes of text (-1: up to the NUL) with its top left at x, y on
    // the surface, in the font's colours, clipped to clip when given. Tab stops
    // are counted from lineX.
    void Text(GSurface *surface, int x, int y, const char *text, int len = -1,
              const GRegion *clip = nullptr, int lineX = 0);
    // The width and height of the text; the height is the line height.
    void Size(int *x, int *y, const char *text, int len = -1, int flags = 0);
    int X(const char *text, int len = -1);
    int Y(const char *text = "A");
    // The 256 advances by byte value, or null before Create.
    const float *GetWidths() const;
    // The byte index nearest to pixel offset x in the text (0..len), the
    // caret position for a click at x.
    int CharAt(int x, const char *text, int len = -1);

    const QFont *Handle() const { return font_.get(); }

private:
    void MeasureWidths();
    char16_t CharFor(unsigned char b) const;
    // Pixels that byte b moves the pen from x; tab stops count from lineX.
    int Advance(unsigned char b, int x, int lineX) const;
    int Measure(const char *text, int len, int x, int lineX) const;
    void Paint(QPainter &painter, int x, int y, const char *text, int len, const GRegion *clip, int lineX);
    void TextThroughImage(GSurface *surface, int x, int y, const char *text, int len, const GRegion *clip,
                          int lineX);
    std::unique_ptr<QFont> font_;
    std::unique_ptr<QRawFont> raw_;
    std::unique_ptr<std::array<float, 256>> widths_;
    std::string face_;
    int pointSize_;
    int height_ = 0;
    int ascent_ = 0;
};
