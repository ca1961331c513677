/*
 * Edits a list of servers held only in the list widget: the constructor fills it, the buttons and
 * OK change it, and Servers() reads it back. ServerUrl decides both whether Add is enabled and
 * what gets added, so typed text enters the list in its normal form, while servers passed in are
 * shown as given. Duplicates may stand in the widget and drop out in Servers().
 */
#include "search/ServersDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "search/ServerList.h"

ServersDialog::ServersDialog(QWidget *parent, const std::vector<std::string> &servers)
    : QDialog(parent), entry_(new QLineEdit), list_(new QListWidget), add_(new QPushButton(tr("&Add"))),
      remove_(new QPushButton(tr("&Remove")))
{
    setWindowTitle(tr("Servers"));
    auto *grid = new QGridLayout(this);
    auto *caption = new QLabel(tr("Servers searched besides those found on the &network:"));
    caption->setBuddy(entry_);
    grid->addWidget(caption, 0, 0, 1, 2);
    entry_->setPlaceholderText(tr("smb://host, smb://host:port or host"));
    grid->addWidget(entry_, 1, 0);
    grid->addWidget(add_, 1, 1);
    grid->addWidget(list_, 2, 0, 2, 1);
    grid->addWidget(remove_, 2, 1);
    grid->setRowStretch(3, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    grid->addWidget(buttons, 4, 0, 1, 2);
    for (const std::string &server : servers)
        list_->addItem(QString::fromStdString(server));
    connect(entry_, &QLineEdit::textChanged, this, [this] { UpdateButtons(); });
    connect(add_, &QPushButton::clicked, this, [this] { AddEntered(); });
    connect(remove_, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // accept is virtual, so this pointer to QDialog's member still runs the override below, which
    // takes the typed text first.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    UpdateButtons();
}

std::vector<std::string> ServersDialog::Servers() const
{
    std::vector<std::string> servers;
    ServerList seen;
    for (int i = 0; i < list_->count(); ++i)
    {
        std::string server = list_->item(i)->text().toStdString();
        // The first row of a server keeps its place; a later row that ServerList has already taken
        // is skipped.
        if (seen.Add(server))
            servers.push_back(server);
    }
    return servers;
}

void ServersDialog::accept()
{
    // A server typed but not yet added is taken with OK (Enter) too.
    AddEntered();
    QDialog::accept();
}

void ServersDialog::AddEntered()
{
    std::string server = ServerUrl(entry_->text().trimmed().toStdString());
    // An entry that names no server stays in the field; with OK the dialog still closes.
    if (server.empty())
        return;
    list_->addItem(QString::fromStdString(server));
    list_->setCurrentRow(list_->count() - 1);
    // Clearing emits textChanged, so UpdateButtons disables Add again without a call here.
    entry_->clear();
}

void ServersDialog::RemoveSelected()
{
    // selectedItems() returns its list by value, so the loop is not disturbed when deleting an
    // item takes it out of the widget.
    for (QListWidgetItem *item : list_->selectedItems())
        delete item;
    UpdateButtons();
}

void ServersDialog::UpdateButtons()
{
    add_->setEnabled(!ServerUrl(entry_->text().trimmed().toStdString()).empty());
    remove_->setEnabled(!list_->selectedItems().isEmpty());
}
