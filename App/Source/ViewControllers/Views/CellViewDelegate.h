#pragma once

#include <QStyledItemDelegate>

#include <functional>

// Draws each shown cell of a table with the cell view its data source gives
// for the column identifier and row (one reusable view, filled for the row at
// hand), over the row's hover and selection background. Only rows on screen
// are painted, so only they ask the data source for a cell.
class CellViewDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using ViewForCell = std::function<QWidget*(const QString& columnIdentifier, int row)>;

    explicit CellViewDelegate(ViewForCell viewForCell, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    ViewForCell viewForCell_;
};
