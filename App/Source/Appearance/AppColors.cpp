/*
 * Makes each colour afresh on every call, from fractions of 256, a named Qt colour or translucent
 * black.
 */
#include "App/Source/Appearance/AppColors.h"

namespace {

// The palette gives components as fractions of 256, not of 255.
QColor fromFractionsOf256(int red, int green, int blue) {
    // The float divisor matters: 126 / 256.0F is about 0.492, where whole-number division would
    // give 0.
    return QColor::fromRgbF(red / 256.0F, green / 256.0F, blue / 256.0F);
}

} // namespace

QColor AppColors::connectButtonColor() {
    return fromFractionsOf256(126, 201, 61);
}

QColor AppColors::disconnectButtonColor() {
    return QColor(Qt::red);
}

QColor AppColors::connectButtonTitleColor() {
    return QColor(Qt::white);
}

QColor AppColors::disconnectButtonTitleColor() {
    return QColor(Qt::white);
}

QColor AppColors::menuBackgroundColor() {
    return fromFractionsOf256(221, 221, 221);
}

QColor AppColors::shadingColor() {
    // Black at one tenth opacity, so what lies beneath is darkened but still shows.
    return QColor::fromRgbF(0, 0, 0, 0.1F);
}
