/*
 * Moves a view so that its left or bottom edge lies at the set distance inside its parent, leaving
 * the other coordinate as it was.
 */
#include "App/Source/ViewControllers/Views/EdgeConstraint.h"

#include <cmath>

EdgeConstraint::EdgeConstraint(QWidget* item, Edge edge) : item_(item), edge_(edge) {}

void EdgeConstraint::apply() const {
    if (item_.isNull() || item_->parentWidget() == nullptr) {
        return;
    }
    const int distance = static_cast<int>(std::lround(constant_));
    QPoint position = item_->pos();
    if (edge_ == Edge::Leading) {
        position.setX(distance);
    } else {
        // Qt's y grows downwards, so the distance is turned round: parent height 500, distance 275
        // and item height 20 give y = 205.
        position.setY(item_->parentWidget()->height() - distance - item_->height());
    }
    item_->move(position);
}
