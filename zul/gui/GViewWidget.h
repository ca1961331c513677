// The Qt widget of a plain view: turns Qt's events into the view's hooks and
// shows what OnPaint drew on a memory surface.
#pragma once

#include <memory>

#include <QWidget>

class GMemDC;
class GView;

class GViewWidget : public QWidget
{
public:
    enum class Mode
    {
        PAINTS,     // the view paints itself through OnPaint
        CONTAINER,  // a page that only holds children: Qt paints the background
        CLIENT,     // a window's client area: children only, the window gets OnPosChange
    };

    explicit GViewWidget(Mode mode = Mode::PAINTS);
    ~GViewWidget() override;

    void SetView(GView *view) { view_ = view; }
    GView *View() const { return view_; }
    // What input methods ask of a view that takes text (GView::TextInput).
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void moveEvent(QMoveEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void inputMethodEvent(QInputMethodEvent *e) override;

private:
    void Click(QMouseEvent *e, unsigned extra);
    bool Key(QKeyEvent *e, bool pressed);
    // Ends a composition the input method left open: no preedit outlives a
    // click or the focus.
    void DropComposition();
    GView *view_ = nullptr;
    bool composing_ = false;  // the view shows a preedit
    Mode mode_;
    std::unique_ptr<GMemDC> surface_;  // kept between paints of the same size
};

// Helpers shared by the widgets of the library.
unsigned ZulMouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
