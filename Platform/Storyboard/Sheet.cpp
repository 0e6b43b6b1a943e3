/*
 * Opens a window-modal message box and reports the pressed button later through a callback. The
 * box deletes itself after it finishes, so the returned pointer is good only until then.
 */
#include "Platform/Storyboard/Sheet.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

QMessageBox* Sheet::begin(QWidget* window, const QString& message, const QStringList& buttons,
                          std::function<void(long returnCode)> completion) {
    auto* box = new QMessageBox(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                                message, QMessageBox::NoButton, window);
    QList<QAbstractButton*> added;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const bool first = i == 0;
        added << box->addButton(buttons.at(i),
                                first ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    }
    // The first button answers Enter and the last Escape; a single button does both.
    if (!added.isEmpty()) {
        box->setDefaultButton(qobject_cast<QPushButton*>(added.first()));
        box->setEscapeButton(added.last());
    }
    box->setWindowModality(Qt::WindowModal);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, added, completion = std::move(completion)] {
                         // A box closed without a listed button gives index -1, which becomes the
                         // last one: with two buttons, 1000 + 1 = 1001.
                         const qsizetype index = added.indexOf(box->clickedButton());
                         const qsizetype pressed = index >= 0 ? index : added.size() - 1;
                         // The box is still emitting its signal here, so its deletion has to wait
                         // for the event loop.
                         box->deleteLater();
                         completion(kFirstButtonReturn + pressed);
                     });
    box->open();
    return box;
}
