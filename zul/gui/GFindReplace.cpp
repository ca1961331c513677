/*
 * Runs a modeless find or replace dialog and turns its buttons into calls of virtual functions.
 * Open builds a new dialog, MakeControls fills it from the kept texts and options, and Connect
 * wires the buttons. Each request first copies the fields back into the members, then calls the
 * matching virtual function and shows its answer in the status label. The Close button only hides
 * the dialog, and the members carry the entries over to the next opening.
 */
#include "zul/gui/GFindReplace.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "zul/gui/GUiThread.h"
#include "zul/gui/GView.h"

namespace
{
const char NotFound[] = "Not found";

// A count of -1 gives the failure text, 0 gives "Not found" and 3 gives "Replaced 3".
QString ReplacedText(int count)
{
    if (count < 0)
        return "Could not replace: the text would be too long";
    return count == 0 ? QString(NotFound) : QString("Replaced %1").arg(count);
}
}  // namespace

GFindReplace::GFindReplace(GView *parent) : parent_(parent)
{
}

GFindReplace::~GFindReplace()
{
    // The button handlers hold this, so the dialog is destroyed before the members they use.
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
    // The Close button only hides the dialog, so a non-null dialog_ alone does not mean that it is
    // open.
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

// The controls of one find or replace dialog, owned by the dialog.
struct GFindReplace::Controls
{
    QLineEdit *find = nullptr, *replace = nullptr;
    QCheckBox *matchCase = nullptr, *wholeWords = nullptr;
    QLabel *status = nullptr;  // what a request came to: "Not found", how many were replaced
    QPushButton *next = nullptr, *replaceNext = nullptr, *replaceAll = nullptr;  // the last two: Replace only
    QDialogButtonBox *buttons = nullptr;
};

void GFindReplace::Open(bool replace)
{
    GUiThread::Call([this, replace] {
        // The assignment destroys an earlier dialog with its controls, so one object has at most
        // one. It must come before MakeControls and Connect, which work on dialog_.
        dialog_ = std::make_unique<QDialog>(parent_ ? parent_->Handle() : nullptr);
        QDialog *dialog = dialog_.get();
        dialog->setWindowTitle(replace ? "Replace" : "Find");
        const Controls c = MakeControls(replace);
        Connect(c);
        dialog->show();
        // Typing goes to the dialog, also where no window manager moves the focus.
        dialog->raise();
        dialog->activateWindow();
        c.find->setFocus();
    });
}

GFindReplace::Controls GFindReplace::MakeControls(bool replace)
{
    Controls c;
    // Both fields belong to the dialog, the replacement also while Find hides it.
    c.find = new QLineEdit(QString::fromStdString(find_), dialog_.get());
    c.replace = new QLineEdit(QString::fromStdString(replace_), dialog_.get());
    c.find->setObjectName("find");
    c.replace->setObjectName("replace");
    c.matchCase = new QCheckBox("Match &case");
    c.wholeWords = new QCheckBox("&Whole words only");
    c.matchCase->setChecked(caseSensitive_);
    c.wholeWords->setChecked(wholeWords_);
    c.status = new QLabel;
    c.status->setObjectName("status");

    auto *form = new QFormLayout;
    form->addRow("Fi&nd what:", c.find);
    if (replace)
        form->addRow("Re&place with:", c.replace);
    else
        c.replace->hide();
    form->addRow(QString(), c.matchCase);
    form->addRow(QString(), c.wholeWords);

    c.buttons = new QDialogButtonBox;
    c.next = c.buttons->addButton("&Find Next", QDialogButtonBox::ActionRole);
    // Enter in a text field presses this button.
    c.next->setDefault(true);
    if (replace)
    {
        c.replaceNext = c.buttons->addButton("&Replace", QDialogButtonBox::ActionRole);
        c.replaceAll = c.buttons->addButton("Replace &All", QDialogButtonBox::ActionRole);
    }
    c.buttons->addButton(QDialogButtonBox::Close);

    auto *layout = new QVBoxLayout(dialog_.get());
    layout->addLayout(form);
    layout->addWidget(c.status);
    layout->addWidget(c.buttons);
    return c;
}

void GFindReplace::Connect(const Controls &c)
{
    QDialog *dialog = dialog_.get();
    // The fields are read into this part before each request.
    auto take = [this, c] {
        // c is a copy of the pointers, because the Controls in Open is gone by the time a button
        // is clicked; the widgets live as long as the dialog.
        find_ = c.find->text().toStdString();
        replace_ = c.replace->text().toStdString();
        caseSensitive_ = c.matchCase->isChecked();
        wholeWords_ = c.wholeWords->isChecked();
        c.status->clear();
    };
    auto ask = [c, take](QPushButton *button, auto request) {
        // The Find dialog has no replace buttons, so their pointers are null here.
        if (!button)
            return;
        QObject::connect(button, &QPushButton::clicked, button, [c, take, request] {
            // This must come before the request, so that an override reading FindStr() or the
            // options sees what the dialog shows now.
            take();
            c.status->setText(request());
        });
    };
    ask(c.next, [this] { return OnFindNext() ? QString() : QString(NotFound); });
    ask(c.replaceNext, [this] { return OnReplaceNext() ? QString() : QString(NotFound); });
    ask(c.replaceAll, [this] { return ReplacedText(OnReplaceAll()); });
    // Without a text to look for there is nothing to ask; an edit makes the
    // last answer stale.
    auto edited = [c](const QString &text) {
        for (QPushButton *b : {c.next, c.replaceNext, c.replaceAll})
        {
            if (b)
                b->setEnabled(!text.isEmpty());
        }
        c.status->clear();
    };
    // textChanged reports changes only, so this first call sets the buttons for the text the
    // dialog opens with: disabled when it is empty.
    edited(c.find->text());
    QObject::connect(c.find, &QLineEdit::textChanged, dialog, edited);
    QObject::connect(c.buttons, &QDialogButtonBox::rejected, dialog, [dialog, take] {
        // Keeps entries that were typed without making a request.
        take();
        dialog->hide();
    });
}
