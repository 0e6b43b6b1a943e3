#pragma once

#include <QStyledItemDelegate>

// A delegate that draws its items' contents itself, over the background the
// view's style gives an item (hover, selection).
class DrawnRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Draws the item's background; returns the item's option, filled in from
    // the model's roles (its font, for one).
    QStyleOptionViewItem drawBackground(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const;
    // The style of the view the item is in.
    static const QStyle* styleOf(const QStyleOptionViewItem& option);
};
