/*
 * Opens files and addresses and starts programs. Without arguments ZulExecute hands the target to
 * the desktop, which picks the application; with arguments it runs the target itself as a detached
 * program. The other two functions name the command for mail and report a fixed system type.
 */
#include "zul/gui/ZulExecute.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "zul/core/ZulPaths.h"
#include "zul/gui/GUiThread.h"

#include <filesystem>
#include <system_error>

namespace
{
// Splits at spaces; double or single quotes group words and are removed.
QStringList SplitArguments(const QString &args)
{
    QStringList out;
    QString current;
    // Tells an empty quoted argument from none at all: a "" b gives three arguments, the middle
    // one empty.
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
    // A quote left open runs to the end of the text, and what it gathered is kept as one argument.
    if (inWord)
        out << current;
    return out;
}

// An address with a scheme (http:, mailto:, ...), as opposed to a path.
bool HasScheme(const std::string &text)
{
    QUrl url(QString::fromUtf8(text), QUrl::StrictMode);
    std::error_code error;
    // A one-letter scheme, as in c:/x, does not count, nor does text that names an existing file.
    return url.isValid() && url.scheme().size() > 1 && !std::filesystem::exists(text, error);
}

std::string Unquote(const std::string &text)
{
    // A matching pair is removed; a lone opening quote is dropped as well.
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return text.substr(1, text.size() - 2);
    if (!text.empty() && (text.front() == '"' || text.front() == '\''))
        return text.substr(1);
    return text;
}
}  // namespace

bool ZulExecute(const char *file, const char *args, const char *dir)
{
    if (!file || !*file)
        return false;
    // A path stays bytes up to its address: a name that is not valid UTF-8
    // would not survive a QString.
    std::string path = Unquote(file);
    QString target = QString::fromStdString(path);
    QString arguments = QString::fromUtf8(args ? args : "");
    QString folder = QString::fromUtf8(dir && *dir ? dir : ".");
    return GUiThread::Get([path, target, arguments, folder] {
        // Blank arguments count as none, and dir plays no part in this case.
        if (arguments.trimmed().isEmpty())
        {
            QUrl url = HasScheme(path) ? QUrl(target) : QUrl::fromEncoded(QByteArray::fromStdString(FileUrl(path)));
            return QDesktopServices::openUrl(url);
        }
        QString program = QStandardPaths::findExecutable(target);
        // findExecutable looks a bare name up in PATH; this also finds a program relative to the
        // current directory.
        if (program.isEmpty() && QFileInfo(target).isExecutable())
            program = QFileInfo(target).absoluteFilePath();
        if (program.isEmpty())
            return false;
        // The arguments go over as a list without a shell, so wildcards and variables are not
        // expanded.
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
    // Pass null when just the system type is wanted.
    if (majorVersion)
        *majorVersion = 5;
    return ZUL_OS_NT;
}
