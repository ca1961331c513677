#include "zul/gui/ZulExecute.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "zul/gui/GUiThread.h"

namespace
{
// Splits at spaces; double or single quotes group words and are removed.
QStringList SplitArguments(const QString &args)
{
    QStringList out;
    QString current;
    bool inWord = false;
    QChar quote;
    for (QChar c : args)
    {
        if (!quote.isNull())
        {
            if (c == quote)
                quote = QChar();
            else
                current += c;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
            inWord = true;
        }
        else if (c.isSpace())
        {
            if (inWord)
                out << current;
            current.clear();
            inWord = false;
        }
        else
        {
            current += c;
            inWord = true;
        }
    }
    if (inWord)
        out << current;
    return out;
}

// An address with a scheme (http:, mailto:, ...), as opposed to a path.
bool HasScheme(const QString &text)
{
    QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1 && !QFileInfo::exists(text);
}

QString Unquote(QString text)
{
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.mid(1, text.size() - 2);
    if (!text.isEmpty() && (text.front() == '"' || text.front() == '\''))
        return text.mid(1);
    return text;
}
}  // namespace

bool ZulExecute(const char *file, const char *args, const char *dir)
{
    if (!file || !*file)
        return false;
    QString target = Unquote(QString::fromUtf8(file));
    QString arguments = QString::fromUtf8(args ? args : "");
    QString folder = QString::fromUtf8(dir && *dir ? dir : ".");
    return GUiThread::Get([target, arguments, folder] {
        if (arguments.trimmed().isEmpty())
        {
            QUrl url = HasScheme(target) ? QUrl(target) : QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
            return QDesktopServices::openUrl(url);
        }
        QString program = QStandardPaths::findExecutable(target);
        if (program.isEmpty() && QFileInfo(target).isExecutable())
            program = QFileInfo(target).absoluteFilePath();
        if (program.isEmpty())
            return false;
        return QProcess::startDetached(program, SplitArguments(arguments), QDir(folder).absolutePath());
    });
}

bool ZulGetAppForMimeType(const char *mimeType, std::string &command)
{
    if (!mimeType || QString::fromUtf8(mimeType).compare("application/email", Qt::CaseInsensitive) != 0)
        return false;
    if (QStandardPaths::findExecutable("xdg-email").isEmpty())
        return false;
    command = "xdg-email %1";
    return true;
}

int ZulGetOs(int *majorVersion)
{
    if (majorVersion)
        *majorVersion = 5;
    return ZUL_OS_NT;
}
