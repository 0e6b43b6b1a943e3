/*
 * Grabs the window, optionally paints a dimmed backdrop and the alert over it, and saves the
 * result.
 */
#include "tests/support/widgets/Screenshot.h"

#include <QDir>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

void saveScreenshot(QWidget* window, const QString& name, QWidget* alert) {
    QPixmap picture = window->grab();
    if (alert != nullptr) {
        const QPixmap box = alert->grab();
        QPainter painter(&picture);
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 40));
        // A third of the spare height goes above the box: 600 against 150 leaves 150 above and 300
        // below.
        painter.drawPixmap((picture.width() - box.width()) / 2,
                           (picture.height() - box.height()) / 3, box);
    }
    // Saving does not create missing folders.
    QDir().mkpath(QStringLiteral(KAVRIN_SCREENSHOT_DIR));
    picture.save(QStringLiteral(KAVRIN_SCREENSHOT_DIR "/%1.png").arg(name));
}
