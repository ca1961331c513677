// Shared construction steps of the controls over Qt widgets.
#pragma once

#include <QWidget>

#include "zul/gui/GUiThread.h"

class GView;

// A new Qt widget of type W, made on the user interface thread.
template <class W>
QWidget *NewControlWidget()
{
    return GUiThread::Get([]() -> QWidget * { return new W; }, static_cast<QWidget *>(nullptr));
}

// Gives a new control its id, its position (x, y, width, height) and its text.
void SetUpControl(GView *control, int id, int x, int y, int width, int height, const char *text);

// A Qt string from UTF-8 and back.
QString ToQt(const std::string &text);
std::string FromQt(const QString &text);
