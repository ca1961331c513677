/*
 * Draws text onto memory surfaces with Qt and measures it with a table of advances per byte.
 * Create picks the Qt font and fills the metrics and the table; until then nothing is drawn and
 * widths are 0. Text paints straight into the surface's pixels, or through a 32-bit copy for
 * depths Qt cannot paint, and both ways end in Paint. Paint has two paths: valid UTF-8 without a
 * code page goes to Qt as a string, other text is placed byte by byte. X chooses between the same
 * two paths, so measured and painted widths agree.
 */
#include "zul/gui/GFont.h"

#include <algorithm>
#include <cstring>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QStringDecoder>

#include "zul/gui/GdcCodePage.h"

namespace
{
QColor ToQColor(COLOUR c)
{
    return QColor(R24(c), G24(c), B24(c));
}

bool IsFixedPitchName(const std::string &face)
{
    QString name = QString::fromStdString(face);
    return name.contains("Courier", Qt::CaseInsensitive) || name.contains("Mono", Qt::CaseInsensitive) ||
           name.compare("Fixed", Qt::CaseInsensitive) == 0;
}

// A surface's pixels as a Qt image to paint on, for the depths Qt can paint.
std::optional<QImage::Format> PaintableFormat(int bits)
{
    switch (bits)
    {
    case 32: return QImage::Format_RGB32;  // blue, green, red, alpha bytes
    case 24: return QImage::Format_BGR888;
    case 16: return QImage::Format_RGB16;
    case 15: return QImage::Format_RGB555;
    default: return std::nullopt;
    }
}

// A text drawn as UTF-8: one that has bytes above 0x7F and is valid UTF-8.
bool LooksLikeUtf8(const char *text, int len)
{
    bool high = false;
    for (int i = 0; i < len; ++i)
        high = high || (static_cast<unsigned char>(text[i]) & 0x80);
    // Pure ASCII takes the byte path, where the width table applies.
    if (!high)
        return false;
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(QByteArrayView(text, len));
    return !decoder.hasError();
}

bool IsControl(unsigned char b)
{
    return b < 0x20 || b == 0x7F;
}
}  // namespace

GFont::GFont(const char *face, int pointSize) : face_(face ? face : ""), pointSize_(pointSize)
{
}

GFont::~GFont() = default;

// The Qt objects are held by unique_ptr and are not copied; a loaded source has its font created
// anew from face and size, an unloaded one stays unloaded.
GFont::GFont(const GFont &other) : GdcFont(other), face_(other.face_), pointSize_(other.pointSize_)
{
    if (other.font_)
        Create();
}

GFont &GFont::operator=(const GFont &other)
{
    if (this == &other)
        return *this;
    GdcFont::operator=(other);
    face_ = other.face_;
    pointSize_ = other.pointSize_;
    // Dropped first, so that a copy of an unloaded font does not keep the old face's objects.
    font_.reset();
    widths_.reset();
    raw_.reset();
    if (other.font_)
        Create();
    return *this;
}

// The face and size are stored before anything can fail, so a later Create() without arguments
// uses them even after a false return.
bool GFont::Create(const char *face, int pointSize, int flags)
{
    (void)flags;
    if (face && *face)
        face_ = face;
    if (pointSize > 0)
        pointSize_ = pointSize;
    // Qt's font classes need a QGuiApplication.
    if (!QGuiApplication::instance())
        return false;
    QFont font;
    if (!face_.empty() && QFontDatabase::hasFamily(QString::fromStdString(face_)))
        font = QFont(QString::fromStdString(face_));
    else if (IsFixedPitchName(face_))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    else
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (pointSize_ > 0)
        font.setPointSize(pointSize_);
    font.setUnderline(Underline());
    font_ = std::make_unique<QFont>(font);
    raw_ = std::make_unique<QRawFont>(QRawFont::fromFont(font));
    QFontMetrics metrics(font);
    height_ = metrics.height();
    ascent_ = metrics.ascent();
    MeasureWidths();
    return true;
}

bool GFont::IsValid() const
{
    return font_ != nullptr;
}

void GFont::CodePage(int index)
{
    // The index must be set first: MeasureWidths reads it through CharFor.
    GdcFont::CodePage(index);
    if (font_)
        MeasureWidths();
}

char16_t GFont::CharFor(unsigned char b) const
{
    if (b < 0x80)
        return b;
    // The table covers the upper half only: byte 0x80 is entry 0 and 0xFF is entry 127.
    if (const std::uint16_t *table = GdcGetCodePageMappingTable(GdcFont::CodePage()))
        return table[b - 0x80];
    return b;  // ISO-8859-1
}

void GFont::MeasureWidths()
{
    QFontMetrics metrics(*font_);
    widths_ = std::make_unique<std::array<float, 256>>();
    for (int b = 0; b < 256; ++b)
    {
        // Control bytes have no width; a tab's depends on its position, so Advance works it out
        // instead of using the table.
        auto byte = static_cast<unsigned char>(b);
        (*widths_)[b] = IsControl(byte) ? 0.0f : float(metrics.horizontalAdvance(QChar(CharFor(byte))));
    }
}

const float *GFont::GetWidths() const
{
    return widths_ ? widths_->data() : nullptr;
}

int GFont::Advance(unsigned char b, int x, int lineX) const
{
    if (b == '\t')
    {
        // Moves to the next multiple of the tab size after lineX. With size 40, lineX 10 and x 60,
        // from is 50, (50 + 40) / 40 * 40 is 80, and the advance is 10 + 80 - 60 = 30. Exactly on
        // a stop it moves a full tab; left of lineX it moves to lineX.
        int t = TabSize();
        int from = x - lineX;
        return lineX + (from >= 0 ? (from + t) / t * t : 0) - x;
    }
    return widths_ ? int((*widths_)[b]) : 0;
}

void GFont::Text(GSurface *surface, int x, int y, const char *text, int len, const GRegion *clip, int lineX)
{
    if (!surface || !text || !font_ || surface->X() <= 0 || surface->Y() <= 0)
        return;
    if (len < 0)
        len = int(std::strlen(text));
    std::optional<QImage::Format> format = PaintableFormat(surface->GetBits());
    if (!format)
    {
        TextThroughImage(surface, x, y, text, len, clip, lineX);
        return;
    }
    // The image wraps the surface's own memory without copying, so painting changes the surface
    // directly. The row step is passed because rows may be padded.
    QImage image((*surface)[0], surface->X(), surface->Y(), surface->GetRowStep(), *format);
    QPainter painter(&image);
    Paint(painter, x, y, text, len, clip, lineX);
}

// Depths Qt cannot paint on (8 bits with a palette): the text is drawn on a
// 32-bit copy of the area and the changed pixels are set in the nearest colour.
void GFont::TextThroughImage(GSurface *surface, int x, int y, const char *text, int len, const GRegion *clip,
                             int lineX)
{
    int width = X(text, len) + 1;
    int height = height_;
    GRegion area(x, y, x + width - 1, y + height - 1);
    // Cutting the area to the surface and the clip keeps every Get24 and Set below within bounds.
    area.Bound(GRegion(0, 0, surface->X() - 1, surface->Y() - 1));
    if (clip)
        area.Bound(*clip);
    if (!area.Valid())
        return;
    QImage image(area.X(), area.Y(), QImage::Format_RGB32);
    for (int row = 0; row < area.Y(); ++row)
    {
        for (int col = 0; col < area.X(); ++col)
        {
            // The copy starts with the existing pixels, so that smoothed glyph edges blend with
            // the real background.
            COLOUR c = surface->Get24(area.x1 + col, area.y1 + row);
            image.setPixel(col, row, qRgb(R24(c), G24(c), B24(c)));
        }
    }
    {
        // The inner scope ends the painter before the image is read. The translation lets Paint
        // keep using surface coordinates: area.x1, area.y1 lands on pixel 0, 0.
        QPainter painter(&image);
        painter.translate(-area.x1, -area.y1);
        Paint(painter, x, y, text, len, &area, lineX);
    }
    COLOUR old = surface->Colour();
    for (int row = 0; row < area.Y(); ++row)
    {
        for (int col = 0; col < area.X(); ++col)
        {
            QRgb p = image.pixel(col, row);
            COLOUR c = Rgb24(qRed(p), qGreen(p), qBlue(p));
            // Untouched pixels are skipped, so they keep their exact value instead of being
            // matched to a colour again.
            if (c != surface->Get24(area.x1 + col, area.y1 + row))
            {
                surface->Colour(c, 24);
                surface->Set(area.x1 + col, area.y1 + row);
            }
        }
    }
    // The loop changed the surface's drawing colour; the caller's is put back.
    surface->Colour(old, 0);
}

void GFont::Paint(QPainter &painter, int x, int y, const char *text, int len, const GRegion *clip, int lineX)
{
    if (clip)
        painter.setClipRect(QRect(clip->x1, clip->y1, std::max(0, clip->X()), std::max(0, clip->Y())));
    // A code page gives every high byte a meaning of its own, so UTF-8 is considered only without
    // one.
    bool utf8 = GdcFont::CodePage() == 0 && LooksLikeUtf8(text, len);
    QFontMetrics metrics(*font_);
    int width = utf8 ? metrics.horizontalAdvance(QString::fromUtf8(text, len)) : Measure(text, len, x, lineX);
    if (!Transparent())
        painter.fillRect(QRect(x, y, width, height_), ToQColor(Back()));
    painter.setPen(ToQColor(Fore()));
    if (utf8)
    {
        painter.setFont(*font_);
        painter.drawText(QPoint(x, y + ascent_), QString::fromUtf8(text, len));
        return;
    }
    // Each glyph goes exactly where the width table puts it, so that what a
    // caller measured with the table is what appears.
    QList<QPointF> positions;
    QString chars;
    int at = x;
    for (int i = 0; i < len; ++i)
    {
        // Spaces and control bytes draw no glyph but still advance the pen, so chars and positions
        // stay the same length while at moves on.
        auto b = static_cast<unsigned char>(text[i]);
        if (!IsControl(b) && b != ' ')
        {
            chars.append(QChar(CharFor(b)));
            positions.append(QPointF(at, 0));
        }
        at += Advance(b, at, lineX);
    }
    if (!chars.isEmpty() && raw_ && raw_->isValid())
    {
        QList<quint32> glyphs = raw_->glyphIndexesForString(chars);
        // Positions are matched to glyphs by index, so glyphs are drawn only when there is exactly
        // one for each position.
        if (glyphs.size() == positions.size())
        {
            QGlyphRun run;
            run.setRawFont(*raw_);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            // Glyph positions have y 0 on the baseline, which lies ascent_ below the top of the
            // line.
            painter.drawGlyphRun(QPointF(0, y + ascent_), run);
        }
    }
    // A glyph run carries no underline, so it is drawn as a bar at least one pixel thick, across
    // spaces and tabs too.
    if (Underline())
    {
        int underlineY = y + ascent_ + std::max(1, metrics.underlinePos());
        painter.fillRect(QRect(x, underlineY, width, std::max(1, metrics.lineWidth())), ToQColor(Fore()));
    }
}

// Adds up the advances from the real pen position rather than from 0, since a tab's width depends
// on where it starts.
int GFont::Measure(const char *text, int len, int x, int lineX) const
{
    int at = x;
    for (int i = 0; i < len; ++i)
        at += Advance(static_cast<unsigned char>(text[i]), at, lineX);
    return at - x;
}

void GFont::Size(int *x, int *y, const char *text, int len, int flags)
{
    (void)flags;
    if (x)
        *x = X(text, len);
    if (y)
        *y = height_;
}

int GFont::X(const char *text, int len)
{
    if (!text || !font_)
        return 0;
    if (len < 0)
        len = int(std::strlen(text));
    // The same test as in Paint; if the two differed, the measured width would not match the drawn
    // text.
    if (GdcFont::CodePage() == 0 && LooksLikeUtf8(text, len))
        return QFontMetrics(*font_).horizontalAdvance(QString::fromUtf8(text, len));
    return Measure(text, len, 0, 0);
}

int GFont::Y(const char *text)
{
    (void)text;
    return height_;
}

int GFont::CharAt(int x, const char *text, int len)
{
    if (!text)
        return 0;
    if (len < 0)
        len = int(std::strlen(text));
    int at = 0;
    for (int i = 0; i < len; ++i)
    {
        int w = Advance(static_cast<unsigned char>(text[i]), at, 0);
        // The caret goes before a character when x is in its left half, the middle pixel of an odd
        // width included. A 7-pixel character at 0 gives 3 + 1 = 4, so x 0 to 3 return its index
        // and x 4 goes on to the next.
        if (x < at + w / 2 + (w % 2))
            return i;
        at += w;
    }
    // Right of the last character's middle, the caret goes to the end of the text.
    return len;
}
