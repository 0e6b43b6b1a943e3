#include "Platform/Storyboard/ModalAlert.h"

#include <QGuiApplication>
#include <QMessageBox>

void runModalAlert(QWidget* window, const QString& message) {
    QMessageBox box(QMessageBox::Warning, QGuiApplication::applicationDisplayName(), message,
                    QMessageBox::Ok, window);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
