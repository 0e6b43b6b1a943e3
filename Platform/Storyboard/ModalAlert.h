#pragma once

#include <QString>

class QWidget;

// What an alert says: what happened, and under it what that means or what to
// do (may be empty).
struct AlertText {
    QString message;
    QString informativeText = {};
};

// An application-modal warning with one "OK" button over the window of
// `shownOver` (the active window when null), titled with the application's
// name, its texts wrapped inside that window; returns when the user has closed
// it. `styleSheet` is the look of a screen styled below its window, which the
// alert would not inherit.
void runModalAlert(QWidget* shownOver, const AlertText& text, const QString& styleSheet = {});
