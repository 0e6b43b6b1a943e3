/*
 * Hands out colours by value from static functions, so callers need no object and share no state.
 */
#pragma once

#include <QColor>

// The connect window's palette.
class AppColors {
public:
    static QColor connectButtonColor();
    static QColor disconnectButtonColor();
    static QColor connectButtonTitleColor();
    static QColor disconnectButtonTitleColor();
    static QColor menuBackgroundColor();
    static QColor shadingColor();
};
