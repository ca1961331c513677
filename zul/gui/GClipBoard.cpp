/*
 * Reads and writes the clipboard's text through GUiThread, converting between UTF-8 and Qt
 * strings.
 */
#include "zul/gui/GClipBoard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "zul/gui/GUiThread.h"

bool GClipBoard::Text(const char *text)
{
    if (!text)
        return false;
    // The closure owns a copy of the text, so it does not depend on the caller's pointer when it
    // runs.
    return GUiThread::Get([t = std::string(text)] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return false;
        clipboard->setText(QString::fromStdString(t));
        return true;
    });
}

std::string GClipBoard::Text()
{
    return GUiThread::Get([] {
        QClipboard *clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->text().toStdString() : std::string();
    });
}
