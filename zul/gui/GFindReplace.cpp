#include "zul/gui/GFindReplace.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "zul/gui/GUiThread.h"
#include "zul/gui/GView.h"

GFindReplace::GFindReplace(GView *parent) : parent_(parent)
{
}

GFindReplace::~GFindReplace()
{
    GUiThread::Teardown([this] { dialog_.reset(); });
}

void GFindReplace::OpenFind()
{
    Open(false);
}

void GFindReplace::OpenReplace()
{
    Open(true);
}

bool GFindReplace::HasWindow() const
{
    return GUiThread::Get([this] { return dialog_ && dialog_->isVisible(); });
}

void GFindReplace::ActivateWindow()
{
    GUiThread::Call([this] {
        if (dialog_ && dialog_->isVisible())
        {
            dialog_->raise();
            dialog_->activateWindow();
        }
    });
}

void GFindReplace::Open(bool replace)
{
    GUiThread::Call([this, replace] {
        dialog_ = std::make_unique<QDialog>(parent_ ? parent_->Handle() : nullptr);
        QDialog *dialog = dialog_.get();
        dialog->setWindowTitle(replace ? "Replace" : "Find");
        auto *findEdit = new QLineEdit(QString::fromStdString(find_));
        auto *replaceEdit = new QLineEdit(QString::fromStdString(replace_));
        auto *matchCase = new QCheckBox("Match &case");
        auto *wholeWords = new QCheckBox("&Whole words only");
        matchCase->setChecked(caseSensitive_);
        wholeWords->setChecked(wholeWords_);

        auto *form = new QFormLayout;
        form->addRow("Fi&nd what:", findEdit);
        if (replace)
            form->addRow("Re&place with:", replaceEdit);
        else
            replaceEdit->hide();
        form->addRow(QString(), matchCase);
        form->addRow(QString(), wholeWords);

        auto *buttons = new QDialogButtonBox;
        QPushButton *next = buttons->addButton("&Find Next", QDialogButtonBox::ActionRole);
        next->setDefault(true);
        QPushButton *replaceNext =
            replace ? buttons->addButton("&Replace", QDialogButtonBox::ActionRole) : nullptr;
        buttons->addButton(QDialogButtonBox::Close);

        auto *layout = new QVBoxLayout(dialog);
        layout->addLayout(form);
        layout->addWidget(buttons);

        // The fields are read into this part before each request.
        auto take = [this, findEdit, replaceEdit, matchCase, wholeWords] {
            find_ = findEdit->text().toStdString();
            replace_ = replaceEdit->text().toStdString();
            caseSensitive_ = matchCase->isChecked();
            wholeWords_ = wholeWords->isChecked();
        };
        QObject::connect(next, &QPushButton::clicked, dialog, [this, take] {
            take();
            OnFindNext();
        });
        if (replaceNext)
        {
            QObject::connect(replaceNext, &QPushButton::clicked, dialog, [this, take] {
                take();
                OnReplaceNext();
            });
        }
        QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, [dialog, take] {
            take();
            dialog->hide();
        });
        dialog->show();
        // Typing goes to the dialog, also where no window manager moves the focus.
        dialog->raise();
        dialog->activateWindow();
        findEdit->setFocus();
    });
}
