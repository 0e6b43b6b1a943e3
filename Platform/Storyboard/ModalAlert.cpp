#include "Platform/Storyboard/ModalAlert.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include <algorithm>

namespace {

// Keeps an alert inside the window it belongs to: its texts wrap at that
// window's width instead of widening the box past it.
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

} // namespace

void runModalAlert(QWidget* shownOver, const AlertText& text, const QString& styleSheet) {
    QWidget* window = shownOver != nullptr ? shownOver->window() : QApplication::activeWindow();
    QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text.message,
                    QMessageBox::Ok, window);
    QString look = styleSheet;
    if (!text.informativeText.isEmpty()) {
        box.setInformativeText(text.informativeText);
        // Keeps the explanation from wrapping into a narrow column.
        look += QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 340px; }");
    }
    if (!look.isEmpty()) {
        box.setStyleSheet(look);
    }
    fitAlertToWindow(box, window);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
