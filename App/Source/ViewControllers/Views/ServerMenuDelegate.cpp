/*
 * Paints a server row straight from the model's roles, the flag from DecorationRole and the name
 * from DisplayRole, without a widget for each row. The background goes first, as the rest is drawn
 * over it.
 */
#include "App/Source/ViewControllers/Views/ServerMenuDelegate.h"

#include "App/Source/ViewControllers/Views/ImageView.h"

#include <QImage>
#include <QPainter>
#include <QStyle>

namespace {

// The same measures as in ServerCellView's layout.
constexpr int kMargin = 12;
constexpr int kFlagSize = 24;
constexpr int kSpacing = 10;

} // namespace

void ServerMenuDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    drawBackground(painter, option, index);
    const QStyle* style = styleOf(option);

    const QRect row = option.rect.adjusted(kMargin, 0, -kMargin, 0);
    // Centred vertically: in a row 40 high the flag starts 8 below the top.
    const QRect flagArea(row.x(), row.y() + (row.height() - kFlagSize) / 2, kFlagSize, kFlagSize);
    if (const QImage flag = index.data(Qt::DecorationRole).value<QImage>(); !flag.isNull()) {
        ImageView::paint(*painter, flagArea, flag, kFlagSize / 2.0);
    }
    // The name starts 46 (12 + 24 + 10) from the row's left edge even without a flag, so names
    // stay aligned while flags are absent.
    const QRect nameArea = row.adjusted(kFlagSize + kSpacing, 0, 0, 0);
    painter->save();
    painter->setClipRect(nameArea, Qt::IntersectClip);
    // Set before the name is shortened, because fontMetrics() measures with the painter's current
    // font.
    painter->setFont(option.font);
    const QString name = painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight,
                                                           nameArea.width());
    style->drawItemText(painter, nameArea, Qt::AlignLeft | Qt::AlignVCenter, option.palette,
                        option.state.testFlag(QStyle::State_Enabled), name, QPalette::Text);
    painter->restore();
}
