// The Qt model of a GList: its rows and column names, user interface thread only.
#pragma once

#include <vector>

#include <QAbstractTableModel>
#include <QStringList>

class GListItem;

class GListModel : public QAbstractTableModel
{
public:
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void AddColumn(const QString &name, int where);
    // Adds rows at where (-1: at the end) in one step.
    void InsertRows(const std::vector<GListItem *> &items, int where);
    bool RemoveRow(int row);
    std::vector<GListItem *> TakeAll();  // empties the model
    void RowChanged(int row);

    int Find(const GListItem *item) const;  // searched from the end, where new rows are
    GListItem *At(int row) const;
    int Rows() const { return int(rows_.size()); }

private:
    std::vector<GListItem *> rows_;
    QStringList columns_;
};
