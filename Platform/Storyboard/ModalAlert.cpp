#include "Platform/Storyboard/ModalAlert.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>

void runModalAlert(QWidget* window, const QString& message) {
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), message,
                    QMessageBox::Ok, window);
    fitAlertToWindow(box, window);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void fitAlertToWindow(QMessageBox& box, const QWidget* window) {
    if (window == nullptr) {
        return;
    }
    // The warning icon and the box's margins take about 120 points beside the text.
    const int textWidth = std::max(200, window->width() - 120);
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        if (auto* label = box.findChild<QLabel*>(QString::fromLatin1(name))) {
            label->setWordWrap(true);
            label->setMaximumWidth(textWidth);
        }
    }
}
