/*
 * Looks for an active modal message box every 20 ms. A box's own event loop still runs the timer,
 * so the box can be answered while the code that opened it is blocked. Connecting to the timer
 * needs a running event loop in this thread.
 */
#include "tests/support/widgets/AlertCatcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

#include <utility>

AlertCatcher::AlertCatcher() {
    connect(&timer_, &QTimer::timeout, this, &AlertCatcher::poll);
    timer_.start(20);
}

void AlertCatcher::setWhileShown(std::function<void(QMessageBox*)> whileShown) {
    whileShown_ = std::move(whileShown);
}

void AlertCatcher::poll() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        return;
    }
    const QWidget* parent = box->parentWidget();
    Caught caught{box->text(),
                  box->informativeText(),
                  box->icon(),
                  box->windowModality(),
                  parent != nullptr ? parent->window() : nullptr,
                  {}};
    for (QAbstractButton* button : box->buttons()) {
        // Mnemonic marks are removed, so "&Yes" is recorded as "Yes".
        caught.buttons << button->text().remove(QLatin1Char('&'));
    }
    // Recording comes before the check, which can therefore already find this alert in caught().
    caught_.push_back(caught);
    if (whileShown_) {
        whileShown_(box);
    }
    QAbstractButton* dismiss = box->defaultButton();
    (dismiss != nullptr ? dismiss : box->buttons().first())->click();
}
