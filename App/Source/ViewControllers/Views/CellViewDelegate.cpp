#include "App/Source/ViewControllers/Views/CellViewDelegate.h"

#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QWidget>

CellViewDelegate::CellViewDelegate(ViewForCell viewForCell, QObject* parent)
    : QStyledItemDelegate(parent), viewForCell_(std::move(viewForCell)) {}

void CellViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    const QWidget* table = option.widget;
    QStyle* style = table != nullptr ? table->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, table);

    const QString column = index.model()->headerData(index.column(), Qt::Horizontal).toString();
    QWidget* cell = viewForCell_(column, index.row());
    if (cell == nullptr) {
        return;
    }
    cell->resize(option.rect.size());
    if (QLayout* layout = cell->layout()) {
        layout->activate();
    }
    painter->save();
    cell->render(painter, option.rect.topLeft(), QRegion(), QWidget::DrawChildren);
    painter->restore();
}
