/*
 * Draws alternate URL rows as a read-only field and a Remove button without making widgets for
 * each row. One hidden field and one hidden button supply the sizes, fonts and style options that
 * paint() works from. The event filter turns pointer events into hovered_ and pressed_, which
 * drawButton reads to show the button's state. A click, or a key pressed on the current row, ends
 * in removeClicked; the row itself is left for the signal's receiver to remove.
 */
#include "App/Screens/AlternateUrlDelegate.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>

#include <algorithm>

// The style's options for these are the widgets' own.
class UrlRowText : public QLineEdit {
public:
    using QLineEdit::initStyleOption;
    using QLineEdit::QLineEdit;
};

class UrlRowButton : public QPushButton {
public:
    using QPushButton::initStyleOption;
    using QPushButton::QPushButton;
};

namespace {

// The same margins as makeAlternateUrlCell gives its layout, so a drawn row and a row of widgets
// line up.
constexpr QMargins kRowMargins(8, 6, 8, 6);
// The inset of the text in a text field, as Qt's field draws it.
constexpr int kTextInset = 2;

// Where a widget of `size` sits in `slot`: as wide as the slot, no taller
// than the widget and centred in it.
QRect placed(const QRect& slot, const QSize& size) {
    // A widget 24 high in a slot 40 high at y 10 is placed at y 18; one higher than the slot is
    // cut to the slot's height.
    const int height = std::min(size.height(), slot.height());
    return {slot.x(), slot.y() + (slot.height() - height) / 2, slot.width(), height};
}

// The widget's font as its own painter has it: a painter fills what a font
// leaves unset from its device's font, here the table's.
QFont fontOf(const QWidget* widget) {
    QFont font = widget->font();
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

} // namespace

AlternateUrlDelegate::AlternateUrlDelegate(QAbstractItemView* view)
    : DrawnRowDelegate(view), view_(view), row_(new QWidget), text_(new UrlRowText(row_)),
      button_(new UrlRowButton(QStringLiteral("Remove"), row_)) {
    text_->setReadOnly(true);
    text_->setFrame(false);
    // As a hidden child of the viewport the row takes on the table's font and palette, which the
    // measuring and drawing below rely on.
    row_->setParent(view->viewport());
    row_->hide();
    // Without tracking, move events come only while a mouse button is held, and hovering would go
    // unseen.
    view->viewport()->setMouseTracking(true);
    // Mouse events go to the viewport and key events to the view, so both are watched.
    view->viewport()->installEventFilter(this);
    view->installEventFilter(this);
}

QRect AlternateUrlDelegate::removeButtonArea(const QRect& row) const {
    button_->ensurePolished();
    const QRect inner = row.marginsRemoved(kRowMargins);
    const QSize size = button_->sizeHint();
    // QRect's right() is the last column inside, hence the 1. In a row 300 wide from x 0 the inner
    // area ends at 291, and a button 80 wide starts at 212.
    return placed(QRect(inner.right() + 1 - size.width(), inner.y(), size.width(), inner.height()),
                  size);
}

QRect AlternateUrlDelegate::textArea(const QRect& row) const {
    text_->ensurePolished();
    const QRect inner = row.marginsRemoved(kRowMargins);
    const int spacing =
        view_->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, view_->viewport());
    // Takes what is left before the button: with the button at 212, a spacing of 6 and the inner
    // area from 8, the field is 198 wide.
    const QRect slot(inner.x(), inner.y(), removeButtonArea(row).x() - spacing - inner.x(),
                     inner.height());
    return placed(slot, text_->sizeHint());
}

void AlternateUrlDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    drawBackground(painter, option, index);
    drawText(painter, textArea(option.rect), index.data(Qt::DisplayRole).toString());
    drawButton(painter, removeButtonArea(option.rect), index);
}

// As a read-only text field shows a text set into it: the cursor at its end,
// so a URL too long for the field shows its end.
void AlternateUrlDelegate::drawText(QPainter* painter, const QRect& area,
                                    const QString& url) const {
    QStyleOptionFrame panel;
    text_->initStyleOption(&panel);
    panel.rect = area;
    const QStyle* style = text_->style();
    painter->save();
    // Cut at the field's edges, as a widget's own painting is.
    painter->setClipRect(area, Qt::IntersectClip);
    style->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, painter, text_);
    const QRect contents = style->subElementRect(QStyle::SE_LineEditContents, &panel, text_);
    painter->setClipRect(contents, Qt::IntersectClip);
    painter->setFont(fontOf(text_));
    const QFontMetrics metrics = text_->fontMetrics();
    const int lineHeight = std::max(metrics.boundingRect(url).height(), metrics.height());
    const QRect line(contents.x() + kTextInset,
                     contents.y() + (contents.height() - lineHeight + 1) / 2,
                     contents.width() - 2 * kTextInset, lineHeight);
    const int width = metrics.horizontalAdvance(url);
    const int scroll = width + 1 <= line.width() ? 0 : width - line.width() + 1;
    painter->setPen(text_->palette().color(QPalette::Text));
    // The point given to drawText is on the baseline, so the ascent is added to the top of the
    // line.
    painter->drawText(QPoint(line.x() - scroll, line.y() + metrics.ascent()), url);
    painter->restore();
}

void AlternateUrlDelegate::drawButton(QPainter* painter, const QRect& area,
                                      const QModelIndex& index) const {
    QStyleOptionButton button;
    button_->initStyleOption(&button);
    button.rect = area;
    const bool over = hovered_.isValid() && hovered_ == index;
    // A held button looks sunken only while the pointer is on it, and rises again when the pointer
    // is dragged off, which shows that a release there does nothing.
    const bool down = over && pressed_ == index;
    button.state.setFlag(QStyle::State_MouseOver, over);
    button.state.setFlag(QStyle::State_Sunken, down);
    button.state.setFlag(QStyle::State_Raised, !down);
    // The current row's button carries the focus mark, as it is the one that the keys in
    // pressFocusedButton act on.
    button.state.setFlag(QStyle::State_HasFocus,
                         view_->hasFocus() && view_->currentIndex() == index);
    painter->save();
    painter->setClipRect(area, Qt::IntersectClip);
    painter->setFont(fontOf(button_));
    button_->style()->drawControl(QStyle::CE_PushButton, &button, painter, button_);
    painter->restore();
}

QModelIndex AlternateUrlDelegate::buttonAt(const QPoint& point) const {
    const QModelIndex index = view_->indexAt(point);
    // Uses the area that paint() draws the button in, so that what reacts to the pointer is what
    // the user sees.
    if (index.isValid() && removeButtonArea(view_->visualRect(index)).contains(point)) {
        return index;
    }
    return {};
}

// The pointer's shape is set each time: a reset of the model forgets the
// row it was over.
void AlternateUrlDelegate::setHovered(const QModelIndex& row) {
    if (row != hovered_) {
        // Repaints the row left as well as the row entered. The update is only scheduled here, so
        // the painting finds the new hovered_.
        for (const QModelIndex& changed : {QModelIndex(hovered_), row}) {
            if (changed.isValid()) {
                view_->update(changed);
            }
        }
        hovered_ = row;
    }
    if (row.isValid()) {
        view_->viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        view_->viewport()->unsetCursor();
    }
}

bool AlternateUrlDelegate::pressFocusedButton(const QKeyEvent& key) {
    const QModelIndex row = view_->currentIndex();
    // The Enter key of the number pad comes with the keypad modifier, which is therefore ignored;
    // with any other modifier, such as Ctrl+Delete, the key is left to the view.
    if (!row.isValid() || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    switch (key.key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Delete:
        emit removeClicked(row);
        // Keeps the key from the view, which could otherwise act on it as well.
        return true;
    default:
        return false;
    }
}

// Pressed and released on the same row's button, as a button's click.
bool AlternateUrlDelegate::eventFilter(QObject* watched, QEvent* event) {
    // The delegate watches two objects: what does not come from the view is the viewport's and is
    // handled below.
    if (watched == view_) {
        return event->type() == QEvent::KeyPress &&
               pressFocusedButton(*static_cast<QKeyEvent*>(event));
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        setHovered(buttonAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
        return false;
    case QEvent::Leave:
        setHovered({});
        return false;
    case QEvent::MouseButtonPress:
    // The second press of a quick pair arrives as a double click; without this case its release
    // would not count as a click.
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex row = buttonAt(mouse->position().toPoint());
        if (mouse->button() != Qt::LeftButton || !row.isValid()) {
            return false;
        }
        pressed_ = row;
        // drawButton shows a button sunken only when it is hovered too, and no move event need
        // have come before the press.
        setHovered(row);
        // Needed besides setHovered, which repaints nothing when the row was hovered already.
        view_->update(row);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        // A release without a press on a button goes on to the view, and so does one whose row was
        // removed meanwhile, as the persistent index is invalid then.
        if (!pressed_.isValid() || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
            return false;
        }
        const QModelIndex pressed = pressed_;
        // Cleared before the signal, whose receiver may change the model; no press is left over by
        // then.
        pressed_ = QPersistentModelIndex();
        view_->update(pressed);
        if (buttonAt(static_cast<QMouseEvent*>(event)->position().toPoint()) == pressed) {
            emit removeClicked(pressed);
        }
        // Swallowed even when the pointer was dragged off the button, because the view did not get
        // the press either.
        return true;
    }
    default:
        return false;
    }
}
