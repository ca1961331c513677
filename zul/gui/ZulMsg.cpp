#include "zul/gui/ZulMsg.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include <QMessageBox>
#include <QPointer>

#include "zul/gui/GUiThread.h"
#include "zul/gui/GView.h"

namespace
{
std::string Format(const char *format, va_list args)
{
    va_list again;
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    std::string text;
    if (length > 0)
    {
        text.resize(std::size_t(length));
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}
}  // namespace

int ZulMsg(GView *parent, const char *format, const char *title, int type, ...)
{
    std::string text;
    if (format)
    {
        va_list args;
        va_start(args, type);
        text = Format(format, args);
        va_end(args);
    }
    return GUiThread::Get([parent = parent ? parent->Handle() : nullptr, text, t = std::string(title ? title : ""),
                           type] {
        bool question = type == MB_YESNO;
        // On the heap: a window closed while the box is up takes its child
        // box with it, which then must not be destroyed a second time.
        QPointer<QMessageBox> box =
            new QMessageBox(question ? QMessageBox::Question : QMessageBox::Information, QString::fromStdString(t),
                            QString::fromStdString(text),
                            question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent);
        // Texts carry file names: as rich text, a name holding <img src=...>
        // would make the box open that file (a FIFO blocks it for good).
        box->setTextFormat(Qt::PlainText);
        int answer = box->exec();
        delete box.data();
        if (!question)
            return IDOK;
        return answer == QMessageBox::Yes ? IDYES : IDNO;
    });
}
