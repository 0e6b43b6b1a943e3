#pragma once

#include "App/Source/ViewControllers/Views/DrawnRowDelegate.h"

// Draws a row of the server menu: the flag round at the left, then the name
// elided to the row's width, over the row's hover and selection background.
class ServerMenuDelegate : public DrawnRowDelegate {
    Q_OBJECT
public:
    using DrawnRowDelegate::DrawnRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
