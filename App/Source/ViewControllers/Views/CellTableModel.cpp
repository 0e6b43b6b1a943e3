/*
 * Gives a table its row count, through a callback, and its column identifiers, while data() stays
 * empty for every role. The count is not stored, so whoever changes it must call reloadData for
 * the table to notice.
 */
#include "App/Source/ViewControllers/Views/CellTableModel.h"

CellTableModel::CellTableModel(QStringList columnIdentifiers, std::function<int()> numberOfRows,
                               QObject* parent)
    : QAbstractTableModel(parent), columnIdentifiers_(std::move(columnIdentifiers)),
      numberOfRows_(std::move(numberOfRows)) {}

int CellTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : numberOfRows_();
}

int CellTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columnIdentifiers_.size());
}

QVariant CellTableModel::data(const QModelIndex&, int) const {
    return {};
}

QVariant CellTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnIdentifiers_.size()) {
        return {};
    }
    return columnIdentifiers_.at(section);
}

// An empty reset is enough: attached views drop what they know of the rows, selection included,
// and ask rowCount again.
void CellTableModel::reloadData() {
    beginResetModel();
    endResetModel();
}
