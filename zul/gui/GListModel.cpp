/*
 * Presents a flat vector of row pointers and a list of column names to Qt as a table. Each change
 * of structure is wrapped in the matching begin and end calls, which keep the view and its
 * selection model in step. The model does not delete rows: GList decides their lifetime and takes
 * them back through RemoveRow or TakeAll.
 */
#include "zul/gui/GListModel.h"

#include "zul/gui/GListItem.h"

int GListModel::rowCount(const QModelIndex &parent) const
{
    // Qt asks this for cells as well; answering 0 below a valid parent keeps the table flat.
    return parent.isValid() ? 0 : int(rows_.size());
}

int GListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(rows_.size()))
        return {};
    // Takes a copy made under the row's lock, since a worker may be changing the text during a
    // repaint.
    return QString::fromStdString(rows_[index.row()]->GetTextCopy(index.column()));
}

QVariant GListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return {};
    return columns_[section];
}

void GListModel::AddColumn(const QString &name, int where)
{
    int at = where < 0 || where > columns_.size() ? int(columns_.size()) : where;
    beginInsertColumns(QModelIndex(), at, at);
    columns_.insert(at, name);
    endInsertColumns();
}

void GListModel::InsertRows(const std::vector<GListItem *> &items, int where)
{
    if (items.empty())
        return;
    int at = where < 0 || where > int(rows_.size()) ? int(rows_.size()) : where;
    // Qt expects the first and last new row, both inclusive: three items at 5 announce 5 to 7.
    beginInsertRows(QModelIndex(), at, at + int(items.size()) - 1);
    rows_.insert(rows_.begin() + at, items.begin(), items.end());
    endInsertRows();
}

bool GListModel::RemoveRow(int row)
{
    if (row < 0 || row >= int(rows_.size()))
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    rows_.erase(rows_.begin() + row);
    endRemoveRows();
    return true;
}

// Passes the row pointers to the caller, who becomes responsible for deleting them. A reset also
// drops the view's selection without a selectionChanged signal.
std::vector<GListItem *> GListModel::TakeAll()
{
    beginResetModel();
    std::vector<GListItem *> all;
    all.swap(rows_);
    endResetModel();
    return all;
}

void GListModel::RowChanged(int row)
{
    // A row of -1, as Find returns for an unknown item, is ignored, and so is a table without
    // columns, which has no valid last cell.
    if (row >= 0 && row < int(rows_.size()) && !columns_.isEmpty())
        emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

int GListModel::Find(const GListItem *item) const
{
    for (int row = int(rows_.size()) - 1; row >= 0; --row)
    {
        if (rows_[row] == item)
            return row;
    }
    return -1;
}

GListItem *GListModel::At(int row) const
{
    return row >= 0 && row < int(rows_.size()) ? rows_[row] : nullptr;
}
