#pragma once

#include <QString>

class QWidget;

// An application-modal warning with one "OK" button, over `window` (may be
// null), titled with the application's name; returns when the user has closed it.
void runModalAlert(QWidget* window, const QString& message);

class QMessageBox;

// Keeps an alert inside the window it belongs to: its texts wrap at that
// window's width instead of widening the box past it.
void fitAlertToWindow(QMessageBox& box, const QWidget* window);
