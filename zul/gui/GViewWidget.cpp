/*
 * Turns Qt events into the hooks of the GView attached to the widget, and falls back to Qt's own
 * handling or does nothing while none is attached. Painting goes through a surface kept between
 * paints and copied to the screen after OnPaint. A key press becomes one key event and then one
 * character event per byte typed, while composed text arrives separately through the input method
 * functions. These share composing_, which tells whether unfinished text still stands in the view
 * and has to be removed before a click or a loss of focus.
 */
#include "zul/gui/GViewWidget.h"

#include <algorithm>

#include <QGuiApplication>
#include <QImage>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "zul/core/GSurface.h"
#include "zul/gui/GKey.h"
#include "zul/gui/GLayout.h"
#include "zul/gui/GMouse.h"
#include "zul/gui/GView.h"

namespace
{
// Windows scrolls three lines per notch of the wheel; so do we.
constexpr double LinesPerNotch = 3.0;

unsigned KeyFlags(Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= GKey::SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= GKey::CTRL;
    if (modifiers & Qt::AltModifier)
        flags |= GKey::ALT;
    return flags;
}

// The virtual key code of a Qt key, or 0 for keys nobody asks for.
int VirtualKey(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key;  // Qt uses the upper-case ASCII codes too
    // Relies on both ranges being consecutive: F5 gives GVK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return GVK_F1 + (key - Qt::Key_F1);
    switch (key)
    {
    case Qt::Key_Backspace: return GVK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; here it is Tab again, with the shift state in the
    // flags.
    case Qt::Key_Backtab: return GVK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return GVK_RETURN;
    case Qt::Key_Escape: return GVK_ESCAPE;
    case Qt::Key_Space: return GVK_SPACE;
    case Qt::Key_PageUp: return GVK_PRIOR;
    case Qt::Key_PageDown: return GVK_NEXT;
    case Qt::Key_End: return GVK_END;
    case Qt::Key_Home: return GVK_HOME;
    case Qt::Key_Left: return GVK_LEFT;
    case Qt::Key_Up: return GVK_UP;
    case Qt::Key_Right: return GVK_RIGHT;
    case Qt::Key_Down: return GVK_DOWN;
    case Qt::Key_Insert: return GVK_INSERT;
    case Qt::Key_Delete: return GVK_DELETE;
    // With 0 no key event is sent, but the bytes the key types still go out as character events.
    default: return 0;
    }
}

// The bytes a key press types, as character events carry them.
QByteArray TypedBytes(QKeyEvent *e)
{
    switch (e->key())
    {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QByteArray(1, '\r');
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QByteArray(1, '\t');
    case Qt::Key_Backspace: return QByteArray(1, '\b');
    case Qt::Key_Delete: return {};  // types nothing, as on the original platform
    default: return e->text().toUtf8();
    }
}
}  // namespace

// Also used by GView::GetMouse with the current state of buttons and keys, so polled and delivered
// flags agree.
unsigned ZulMouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= GMouse::LEFT;
    if (buttons & Qt::RightButton)
        flags |= GMouse::RIGHT;
    if (buttons & Qt::MiddleButton)
        flags |= GMouse::MIDDLE;
    if (modifiers & Qt::ShiftModifier)
        flags |= GMouse::SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= GMouse::CTRL;
    if (modifiers & Qt::AltModifier)
        flags |= GMouse::ALT;
    return flags;
}

GViewWidget::GViewWidget(Mode mode) : mode_(mode)
{
    if (mode_ == Mode::PAINTS)
    {
        // OnPaint supplies the pixels, so Qt need not erase the background first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        // Without tracking, Qt sends moves only while a button is held.
        setMouseTracking(true);
    }
}

GViewWidget::~GViewWidget() = default;

bool GViewWidget::event(QEvent *e)
{
    // Tab and Shift+Tab go to the view first; only when it does not use them
    // does Qt move the focus.
    if (e->type() == QEvent::KeyPress && mode_ == Mode::PAINTS && view_)
    {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
        {
            // Returning true ends the event here, before QWidget::event can use the key to move
            // the focus.
            if (Key(k, true))
                return true;
        }
    }
    return QWidget::event(e);
}

void GViewWidget::paintEvent(QPaintEvent *e)
{
    if (mode_ != Mode::PAINTS || !view_)
    {
        QWidget::paintEvent(e);
        return;
    }
    GRegion client = view_->GetClient();
    if (!client.Valid())
        return;
    // The surface is made anew only when the client size changed, so OnPaint usually finds its
    // previous picture in it.
    if (!surface_ || surface_->X() != client.X() || surface_->Y() != client.Y())
    {
        surface_ = std::make_unique<GMemDC>();
        if (!surface_->Create(client.X(), client.Y(), 32))
        {
            // Dropped so that the next paint tries again instead of drawing on a surface without
            // pixels.
            surface_.reset();
            return;
        }
    }
    view_->OnPaint(surface_.get());
    // Blue, green, red, alpha bytes are little-endian ARGB32; alpha is ignored.
    QImage image((*surface_)[0], surface_->X(), surface_->Y(), surface_->GetRowStep(),
                 QImage::Format_RGB32);
    // The image only wraps the surface's memory, so the surface must stay as it is until it has
    // been drawn. Qt clips the drawing to the area that needs repainting.
    QPainter painter(this);
    painter.drawImage(client.x1, client.y1, image);
}

void GViewWidget::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (!view_)
        return;
    // Scroll bars come first: they decide the client area that PourChildren then divides.
    if (auto *layout = dynamic_cast<GLayout *>(view_))
        layout->PlaceScrollBars();
    view_->PourChildren();
    if (mode_ != Mode::CLIENT)
        view_->OnPosChange();
}

void GViewWidget::moveEvent(QMoveEvent *e)
{
    QWidget::moveEvent(e);
    // Children are placed relative to this widget, so a move needs no new layout.
    if (view_ && mode_ != Mode::CLIENT)
        view_->OnPosChange();
}

// Shared by press, release and double click. The view recognises a release by the missing DOWN
// flag: letting go of the left button with Shift held gives LEFT and SHIFT.
void GViewWidget::Click(QMouseEvent *e, unsigned extra)
{
    if (!view_)
        return;
    GMouse m;
    m.x = int(e->position().x());
    m.y = int(e->position().y());
    // The button that changed counts, also on release when it is no longer held.
    m.Flags = ZulMouseFlags(e->buttons() | e->button(), e->modifiers()) | extra;
    m.Target = view_;
    view_->OnMouseClick(m);
}

void GViewWidget::mousePressEvent(QMouseEvent *e)
{
    // What is composed goes in where it was composed, before the click moves the caret.
    if (composing_)
        QGuiApplication::inputMethod()->commit();
    // Does nothing if the commit already arrived as an input method event without preedit text;
    // otherwise it removes what is left.
    DropComposition();
    Click(e, GMouse::DOWN);
}

void GViewWidget::mouseReleaseEvent(QMouseEvent *e)
{
    Click(e, 0);
}

void GViewWidget::mouseDoubleClickEvent(QMouseEvent *e)
{
    // Qt sends this in place of the second press, so the view sees down, up, down with DOUBLE, up.
    Click(e, GMouse::DOWN | GMouse::DOUBLE);
}

void GViewWidget::mouseMoveEvent(QMouseEvent *e)
{
    if (!view_)
        return;
    GMouse m;
    m.x = int(e->position().x());
    m.y = int(e->position().y());
    m.Flags = ZulMouseFlags(e->buttons(), e->modifiers());
    m.Target = view_;
    view_->OnMouseMove(m);
}

void GViewWidget::wheelEvent(QWheelEvent *e)
{
    if (!view_)
        return;
    // Qt counts 120 per notch, and positive is away from the user. One notch towards the user is
    // -120, so -1 notch and 3 lines down; a touchpad step of 40 gives -1 line. Fractions are
    // passed on.
    double notches = e->angleDelta().y() / 120.0;
    if (notches != 0)
        view_->OnMouseWheel(-notches * LinesPerNotch);
    // Also accepted without vertical movement, so the event does not go on to a parent widget.
    e->accept();
}

// The callers make sure there is a view. Typing "a" sends code 'A' as a key and then 0x61 as a
// character; an "é" key has no virtual code and sends just its two UTF-8 bytes, 0xC3 and 0xA9. A
// release sends no characters.
bool GViewWidget::Key(QKeyEvent *e, bool pressed)
{
    GKey k;
    k.Flags = KeyFlags(e->modifiers());
    k.Pressed = pressed;
    k.Code = VirtualKey(e->key());
    bool used = k.Code && view_->OnKey(k);
    if (!pressed)
        return used;
    for (char byte : TypedBytes(e))
    {
        if (!view_)
            break;
        GKey c;
        c.Flags = k.Flags;
        c.CharEvent = true;
        // char may be signed: without the cast 0xC3 could become -61 instead of 195.
        c.Code = static_cast<unsigned char>(byte);
        // The call stands first, so that a key already used does not keep the remaining bytes from
        // the view.
        used = view_->OnKey(c) || used;
    }
    return used;
}

void GViewWidget::keyPressEvent(QKeyEvent *e)
{
    // For a key the view did not use, QWidget ignores the event, which lets Qt offer it to the
    // parent widget.
    if (!view_ || !Key(e, true))
        QWidget::keyPressEvent(e);
}

void GViewWidget::keyReleaseEvent(QKeyEvent *e)
{
    if (!view_ || !Key(e, false))
        QWidget::keyReleaseEvent(e);
}

void GViewWidget::focusInEvent(QFocusEvent *e)
{
    QWidget::focusInEvent(e);
    if (view_)
        view_->OnFocus(true);
}

void GViewWidget::focusOutEvent(QFocusEvent *e)
{
    // Qt has the input method commit before the focus moves; a preedit left
    // now belongs to no one.
    DropComposition();
    QWidget::focusOutEvent(e);
    if (view_)
        view_->OnFocus(false);
}

// An input without text tells the view to let go of its preedit. Calling it with nothing composed
// has no effect.
void GViewWidget::DropComposition()
{
    if (composing_ && view_)
        view_->OnTextInput(GTextInput());
    composing_ = false;
}

void GViewWidget::inputMethodEvent(QInputMethodEvent *e)
{
    // The attribute is the one GView::TextInput sets, so views that take no composed text keep
    // Qt's behaviour.
    if (!view_ || !testAttribute(Qt::WA_InputMethodEnabled))
    {
        QWidget::inputMethodEvent(e);
        return;
    }
    GTextInput in;
    in.Commit = e->commitString().toStdString();
    // Passed on as Qt counts them, in UTF-16 units, whereas PreeditCaret below is converted to
    // UTF-8 bytes.
    in.ReplaceFrom = e->replacementStart();
    in.ReplaceLength = e->replacementLength();
    const QString preedit = e->preeditString();
    in.Preedit = preedit.toStdString();
    in.PreeditCaret = int(in.Preedit.size());  // at its end unless the event says otherwise
    for (const QInputMethodEvent::Attribute &a : e->attributes())
    {
        // A cursor of length 0 is hidden, which is passed on as -1. Otherwise its place is turned
        // into bytes: position 1 in "éa" becomes 2.
        if (a.type == QInputMethodEvent::Cursor)
            in.PreeditCaret = a.length != 0 ? int(preedit.left(a.start).toUtf8().size()) : -1;
    }
    // An event that only commits has an empty preedit and so ends the composition.
    composing_ = !preedit.isEmpty();
    view_->OnTextInput(in);
    e->accept();
}

QVariant GViewWidget::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (!view_ || !testAttribute(Qt::WA_InputMethodEnabled))
        return QWidget::inputMethodQuery(query);
    const GTextInputState state = view_->TextInputState();
    // Positions are in UTF-16 units of the surrounding text.
    auto units = [&state](int bytes) {
        // The view counts in UTF-8 bytes: with "né" byte 3 becomes unit 2. The position must lie
        // within the text, on a character boundary.
        return int(QString::fromUtf8(state.Surrounding.data(), qsizetype(bytes)).size());
    };
    const QString surrounding = QString::fromStdString(state.Surrounding);
    switch (query)
    {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle:
        return QRect(state.Caret.x1, state.Caret.y1, state.Caret.X(), state.Caret.Y());
    case Qt::ImSurroundingText: return surrounding;
    case Qt::ImCursorPosition: return units(state.Cursor);
    case Qt::ImAnchorPosition: return units(state.Anchor);
    case Qt::ImCurrentSelection:
    {
        // The anchor may lie on either side of the cursor. In "héllo" with cursor 6 and anchor 1
        // the units are 5 and 1, giving "éllo"; with both equal the selection is empty.
        const int from = units(std::min(state.Cursor, state.Anchor));
        return surrounding.mid(from, units(std::max(state.Cursor, state.Anchor)) - from);
    }
    case Qt::ImHints: return int(Qt::ImhMultiLine);
    default: return QWidget::inputMethodQuery(query);
    }
}
