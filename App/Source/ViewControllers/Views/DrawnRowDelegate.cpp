/*
 * Provides the background step for delegates that paint their own contents, using the view's own
 * style so that hover and selection follow its style sheet.
 */
#include "App/Source/ViewControllers/Views/DrawnRowDelegate.h"

#include <QApplication>

QStyleOptionViewItem DrawnRowDelegate::drawBackground(QPainter* painter,
                                                      const QStyleOptionViewItem& option,
                                                      const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    styleOf(option)->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, option.widget);
    return item;
}

const QStyle* DrawnRowDelegate::styleOf(const QStyleOptionViewItem& option) {
    // An option may carry no widget; the application's style then stands in.
    return option.widget != nullptr ? option.widget->style() : QApplication::style();
}
