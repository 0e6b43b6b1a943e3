/*
 * Shows a busy bar between startAnimation and stopAnimation, starting hidden.
 */
#include "App/Source/ViewControllers/Views/ProgressIndicator.h"

ProgressIndicator::ProgressIndicator(QWidget* parent) : QProgressBar(parent) {
    // Equal minimum and maximum put a QProgressBar into its busy state.
    setRange(0, 0);
    setTextVisible(false);
    QSizePolicy policy = sizePolicy();
    // Keeps the bar's place in a layout while hidden, so its neighbours do not shift.
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    hide();
}

void ProgressIndicator::startAnimation() {
    animating_ = true;
    show();
}

void ProgressIndicator::stopAnimation() {
    animating_ = false;
    hide();
}
