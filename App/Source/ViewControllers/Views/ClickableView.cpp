/*
 * Counts presses to tell single clicks from double ones. A double click runs press (1), release
 * (reported), double-click event (2), release (not reported), so its first click still reaches the
 * listener.
 */
#include "App/Source/ViewControllers/Views/ClickableView.h"

ClickableView::ClickableView(QWidget* parent) : QWidget(parent) {}

void ClickableView::mousePressEvent(QMouseEvent* event) {
    clickCount_ = 1;
    QWidget::mousePressEvent(event);
}

void ClickableView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handling treats the event as a press: count after it.
    QWidget::mouseDoubleClickEvent(event);
    clickCount_ = 2;
}

void ClickableView::mouseReleaseEvent(QMouseEvent* event) {
    if (clickCount_ == 1) {
        if (ClickListener* listener = listener_.get()) {
            listener->onClick(event);
        }
    }
    clickCount_ = 0;
    QWidget::mouseReleaseEvent(event);
}
