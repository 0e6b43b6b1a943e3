#pragma once

#include "App/Source/ViewControllers/Views/DrawnRowDelegate.h"

#include <QPersistentModelIndex>

class QAbstractItemView;
class QKeyEvent;
class UrlRowButton;
class UrlRowText;

// Draws an alternate URL row from the model's display role as its widgets
// would look: the URL in a read-only text field without a frame, and a
// "Remove" button at the right. A click on the button asks for the row's
// removal; the button shows hover and press like a real one, and the
// pointer becomes a hand over it. From the keyboard, the current row's button
// shows the focus and Space, Enter or Delete presses it.
class AlternateUrlDelegate : public DrawnRowDelegate {
    Q_OBJECT
public:
    explicit AlternateUrlDelegate(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // Where the remove button of a row drawn in `row` is.
    QRect removeButtonArea(const QRect& row) const;

signals:
    void removeClicked(const QModelIndex& row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect textArea(const QRect& row) const;
    void drawText(QPainter* painter, const QRect& area, const QString& url) const;
    void drawButton(QPainter* painter, const QRect& area, const QModelIndex& index) const;
    QModelIndex buttonAt(const QPoint& point) const;
    bool pressFocusedButton(const QKeyEvent& key);
    void setHovered(const QModelIndex& row);

    QAbstractItemView* const view_;
    // Never shown: they give the style the widgets a row's parts stand for,
    // so that the style sheet's rules, fonts and sizes for them apply.
    QWidget* const row_;
    UrlRowText* const text_;
    UrlRowButton* const button_;
    QPersistentModelIndex hovered_;
    QPersistentModelIndex pressed_;
};
