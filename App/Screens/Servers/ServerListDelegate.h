#pragma once

#include "App/Source/ViewControllers/Views/DrawnRowDelegate.h"

// Draws the classic server list's rows from the sectioned server model's
// roles: the flag small and framed in the middle of its column, the name
// elided and the ping at the right as plain text, the favourite star in the
// middle of its column, and a header's text in bold across the row.
class ServerListDelegate : public DrawnRowDelegate {
    Q_OBJECT
public:
    using DrawnRowDelegate::DrawnRowDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
