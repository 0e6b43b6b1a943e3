#pragma once

#include <QString>

class QWidget;

// Writes what a widget shows as <name>.png into the build tree's screenshot
// folder, for people to look at; an alert, when given, is drawn centred on top.
void saveScreenshot(QWidget* window, const QString& name, QWidget* alert = nullptr);
