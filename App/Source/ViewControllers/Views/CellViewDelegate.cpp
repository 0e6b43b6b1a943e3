/*
 * Paints a table cell by drawing the style's background, fetching the filled cell widget for the
 * column and row, and rendering that widget through a pixmap. The same widget may serve many rows,
 * so it is sized, laid out and rendered within one paint call.
 */
#include "App/Source/ViewControllers/Views/CellViewDelegate.h"

#include <QApplication>
#include <QLayout>
#include <QPainter>
#include <QPixmap>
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
    // With no cell view, only the background is drawn.
    if (cell == nullptr) {
        return;
    }
    cell->resize(option.rect.size());
    if (QLayout* layout = cell->layout()) {
        // Lays the children out now; otherwise they could be rendered with the geometry of the
        // previous size.
        layout->activate();
    }
    // Drawn aside first: rendering straight into the table's painter would
    // stack the cell's offsets onto those of whoever is painting the table.
    const qreal ratio = painter->device()->devicePixelRatioF();
    // The pixmap is sized in device pixels to stay sharp: a 100 by 30 cell at ratio 2 gets 200 by
    // 60.
    QPixmap picture(option.rect.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    // DrawChildren alone leaves out the widget's window background, so the hover and selection
    // background shows through.
    cell->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->drawPixmap(option.rect.topLeft(), picture);
}
