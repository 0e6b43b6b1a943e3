#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>

// The model of a view-based table: it knows the number of rows and the column
// identifiers, nothing of the rows' contents, which the table's data source
// hands to a cell view when a row is shown (see CellViewDelegate).
class CellTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    CellTableModel(QStringList columnIdentifiers, std::function<int()> numberOfRows,
                   QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The column identifier of a section.
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Asks the data source again; the table then shows its visible rows anew.
    void reloadData();

private:
    QStringList columnIdentifiers_;
    std::function<int()> numberOfRows_;
};
