// The small list editor behind "Servers..." on page "File Search": the
// servers the network search visits besides those it finds, as smb://host,
// smb://host:port or a bare host name.
#pragma once

#include <string>
#include <vector>

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

class ServersDialog : public QDialog
{
public:
    ServersDialog(QWidget *parent, const std::vector<std::string> &servers);

    // The list as it stands, each server once, in the user's order.
    std::vector<std::string> Servers() const;

    QLineEdit *Entry() const { return entry_; }
    QListWidget *List() const { return list_; }
    QPushButton *AddButton() const { return add_; }
    QPushButton *RemoveButton() const { return remove_; }

    void accept() override;

private:
    void AddEntered();
    void RemoveSelected();
    void UpdateButtons();

    QLineEdit *entry_;
    QListWidget *list_;
    QPushButton *add_;
    QPushButton *remove_;
};
