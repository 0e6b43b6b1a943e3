/*
 * Serves a list of URLs to Qt's views as a flat, read-only table with one column. setUrls swaps
 * the whole list between the two reset calls, which makes attached views drop their old indexes
 * and ask for the counts and data again.
 */
#include "App/Screens/AlternateUrlTableModel.h"

void AlternateUrlTableModel::setUrls(const QStringList& urls) {
    beginResetModel();
    urls_ = urls;
    endResetModel();
}

int AlternateUrlTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children, so the count below one
    // is zero.
    return parent.isValid() ? 0 : static_cast<int>(urls_.size());
}

int AlternateUrlTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

QVariant AlternateUrlTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= urls_.size()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole) {
        return urls_.at(index.row());
    }
    // The Remove button is drawn, not a widget a screen reader could name.
    if (role == Qt::AccessibleDescriptionRole) {
        return QStringLiteral("Remove with Space, Enter or Delete");
    }
    return {};
}

QVariant AlternateUrlTableModel::headerData(int section, Qt::Orientation orientation,
                                            int role) const {
    if (orientation == Qt::Horizontal && section == 0 && role == Qt::DisplayRole) {
        return QStringLiteral("URL");
    }
    return {};
}
