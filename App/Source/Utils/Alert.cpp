/*
 * Shows a stored title and explanation in a modal warning box, built anew for each call.
 */
#include "App/Source/Utils/Alert.h"

#include <QApplication>
#include <QMessageBox>

#include <utility>

Alert::Alert(QString messageText, QString informativeText)
    : messageText_(std::move(messageText)), informativeText_(std::move(informativeText)) {}

void Alert::runModal(QWidget* window) const {
    // A child widget is replaced by its top-level window; without one the active window serves,
    // which may be null.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kavrin"), messageText_, QMessageBox::Ok,
                    window != nullptr ? window->window() : QApplication::activeWindow());
    box.setInformativeText(informativeText_);
    // Keeps the explanation from wrapping into a narrow column.
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 340px; }"));
    box.setWindowModality(Qt::ApplicationModal);
    // Runs a nested event loop, so timers and replies are still handled while the box is open.
    box.exec();
}
