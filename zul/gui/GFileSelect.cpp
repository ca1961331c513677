/*
 * Lets the user pick an existing file, a file to write or a folder, and keeps the chosen path. The
 * three public calls differ only in the mode they hand to Choose, which asks the replacement
 * chooser when one is set and a Qt dialog otherwise. name_ is the preset going in and the result
 * coming out; a cancelled choice leaves it unchanged.
 */
#include "zul/gui/GFileSelect.h"

#include <QFileDialog>
#include <QFileInfo>

#include "zul/gui/GUiThread.h"
#include "zul/gui/GView.h"

void GFileSelect::Type(const char *description, const char *pattern)
{
    if (description && pattern)
        types_.emplace_back(description, pattern);
}

bool GFileSelect::Open()
{
    return Choose(Mode::OPEN);
}

bool GFileSelect::Save()
{
    return Choose(Mode::SAVE);
}

bool GFileSelect::OpenFolder()
{
    return Choose(Mode::FOLDER);
}

namespace
{
// A function-local static: one chooser, created at first use and shared by every GFileSelect.
GFileSelect::Chooser &ReplacedChooser()
{
    static GFileSelect::Chooser chooser;
    return chooser;
}
}  // namespace

void GFileSelect::ReplaceChooser(Chooser chooser)
{
    ReplacedChooser() = std::move(chooser);
}

bool GFileSelect::Choose(Mode mode)
{
    // An empty std::function tests false, which sends the choice on to the dialog.
    if (const Chooser &replaced = ReplacedChooser())
    {
        std::optional<std::string> chosen = replaced(mode, name_);
        if (chosen)
            name_ = *chosen;
        return chosen.has_value();
    }
    // The dialog code works on copies of the preset and filters; name_ is written only after Get
    // has returned.
    std::optional<std::string> chosen = GUiThread::Get(
        [parent = parent_ ? parent_->Handle() : nullptr, preset = name_, types = types_,
         mode]() -> std::optional<std::string> {
            QFileDialog dialog(parent);
            // Qt's own dialog everywhere, the same on every desktop.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            switch (mode)
            {
            case Mode::OPEN: dialog.setFileMode(QFileDialog::ExistingFile); break;
            case Mode::SAVE:
                dialog.setFileMode(QFileDialog::AnyFile);
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                break;
            case Mode::FOLDER:
                dialog.setFileMode(QFileDialog::Directory);
                dialog.setOption(QFileDialog::ShowDirsOnly);
                break;
            }
            QStringList filters;
            for (const auto &[description, pattern] : types)
            {
                // Qt separates globs by spaces, so "*.gif;*.png" described as "Images" becomes
                // "Images (*.gif *.png)".
                QString globs = QString::fromStdString(pattern).replace(';', ' ');
                filters << QString::fromStdString(description) + " (" + globs + ")";
            }
            if (!filters.isEmpty())
                dialog.setNameFilters(filters);
            if (!preset.empty())
            {
                // A folder is opened itself; otherwise /a/b.txt opens /a with b.txt preselected.
                QFileInfo info(QString::fromStdString(preset));
                if (info.isDir())
                    dialog.setDirectory(info.absoluteFilePath());
                else
                {
                    dialog.setDirectory(info.absolutePath());
                    dialog.selectFile(info.fileName());
                }
            }
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return std::nullopt;
            return dialog.selectedFiles().first().toStdString();
        },
        std::optional<std::string>());
    if (!chosen)
        return false;
    name_ = *chosen;
    return true;
}
