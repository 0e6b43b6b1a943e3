#include "Platform/Storyboard/ModalAlert.h"

#include <QMessageBox>

void runModalAlert(QWidget* window, const QString& message) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Kavrin"), message, QMessageBox::Ok,
                    window);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
