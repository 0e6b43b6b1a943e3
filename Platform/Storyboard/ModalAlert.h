#pragma once

#include <QString>

class QWidget;

// An application-modal warning with one "OK" button, over `window` (may be
// null), titled with the application's name; returns when the user has closed it.
void runModalAlert(QWidget* window, const QString& message);
