#include "TextViewTestApp.h"

#include <QApplication>
#include <QPalette>

GApp *TextViewApp()
{
    static GApp *app = [] {
        GApp *made = TestApp();
        // Colours no two roles share, so that a pixel tells what painted it.
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Base, QColor(TestBase));
        palette.setColor(QPalette::Text, QColor(TestText));
        palette.setColor(QPalette::Highlight, QColor(TestHighlight));
        palette.setColor(QPalette::HighlightedText, QColor(TestHighlightedText));
        QApplication::setPalette(palette);
        return made;
    }();
    return app;
}
