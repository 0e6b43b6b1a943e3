/*
 * Paints a server row by hand from the model's roles. The background comes first, then the text or
 * picture on top, chosen by whether the row is a header and otherwise by column. Painter changes
 * for the contents lie between a save and a restore, so they do not leak into the next cell.
 */
#include "App/Screens/Servers/ServerListDelegate.h"

#include "App/Screens/SectionedServerTableModel.h"

#include <QIcon>
#include <QPainter>
#include <QStyle>

namespace {

constexpr QSize kFlagSize(24, 18);
constexpr QSize kFavSize(16, 16);
constexpr int kHeaderMargin = 6;

// A thin frame keeps a flag with a white field (Japan's) apart from the row.
// The painter works in the pixmap's own size, not its device pixels.
QPixmap framedFlag(const QIcon& flag) {
    // The icon may return a pixmap smaller than asked for, which is why the frame below is
    // measured from the pixmap and not from kFlagSize.
    QPixmap framed = flag.pixmap(kFlagSize);
    QPainter painter(&framed);
    painter.setPen(QColor(0, 0, 0, 60));
    // A one-pixel pen is centred on its line, so the half-pixel inset keeps the whole stroke
    // inside: for 24 by 18 the frame runs from 0.5 to 23.5 across and from 0.5 to 17.5 down.
    painter.drawRect(
        QRectF(QPointF(0, 0), framed.deviceIndependentSize()).adjusted(0.5, 0.5, -0.5, -0.5));
    return framed;
}

void drawText(QPainter* painter, const QStyleOptionViewItem& option, const QStyle* style,
              const QRect& area, Qt::Alignment alignment, const QString& text) {
    // The colour role is WindowText whatever the row's state, so a selected row's text does not
    // switch to the highlighted text colour.
    style->drawItemText(painter, area, static_cast<int>(alignment), option.palette,
                        option.state.testFlag(QStyle::State_Enabled), text, QPalette::WindowText);
}

} // namespace

void ServerListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const QStyleOptionViewItem item = drawBackground(painter, option, index);
    const QStyle* style = styleOf(option);

    painter->save();
    const QRect cell = option.rect;
    // A glyph reaching out of its cell (the hook of a "J") is cut at the edge.
    painter->setClipRect(cell, Qt::IntersectClip);
    // Set before any text is measured, since the eliding below uses the painter's own font
    // metrics.
    painter->setFont(item.font); // a header's is bold
    // An item row has no HeaderRole value, which reads as false.
    if (index.data(SectionedServerTableModel::HeaderRole).toBool()) {
        drawText(painter, option, style, cell.adjusted(kHeaderMargin, 0, -kHeaderMargin, 0),
                 Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        // The early return needs its own restore to match the save above.
        painter->restore();
        return;
    }
    switch (index.column()) {
    case SectionedServerTableModel::FlagsColumn: {
        const QPixmap flag = framedFlag(index.data(Qt::DecorationRole).value<QIcon>());
        style->drawItemPixmap(painter, cell, Qt::AlignCenter, flag);
        break;
    }
    case SectionedServerTableModel::NameColumn: {
        const QString name = index.data(Qt::DisplayRole).toString();
        // Cut to the cell's width with an ellipsis at the end; without this the clip would break a
        // long name off in mid-letter.
        drawText(painter, option, style, cell, Qt::AlignLeft | Qt::AlignVCenter,
                 painter->fontMetrics().elidedText(name, Qt::ElideRight, cell.width()));
        break;
    }
    case SectionedServerTableModel::PingColumn:
        drawText(painter, option, style, cell, Qt::AlignRight | Qt::AlignVCenter,
                 index.data(Qt::DisplayRole).toString());
        break;
    case SectionedServerTableModel::FavColumn:
        // The star is aligned left to right explicitly, and being centred it would sit in the same
        // place in either direction.
        index.data(Qt::DecorationRole)
            .value<QIcon>()
            .paint(painter, QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, kFavSize, cell));
        break;
    default:
        break;
    }
    painter->restore();
}
