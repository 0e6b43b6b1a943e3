/*
 * Builds the row widget of one alternate URL, with the text taking the width that the button
 * leaves.
 */
#include "App/Screens/AlternateUrlCell.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

QWidget* makeAlternateUrlCell(const QString& url,
                              const std::function<void(QAbstractButton*)>& onRemove) {
    // Made without a parent, so it belongs to the caller; the layout, field and button go with it.
    auto* cell = new QWidget;
    cell->setObjectName(QStringLiteral("UrlCell"));
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(8, 6, 8, 6);
    auto* text = new QLineEdit(url, cell);
    text->setReadOnly(true);
    text->setFrame(false);
    auto* remove = new QPushButton(QStringLiteral("Remove"), cell);
    remove->setProperty(kAlternateUrlProperty, url);
    remove->setCursor(Qt::PointingHandCursor);
    layout->addWidget(text, 1);
    layout->addWidget(remove);
    // The lambda holds a copy of `onRemove`, so the caller's function need not outlive this call.
    QObject::connect(remove, &QPushButton::clicked, remove,
                     [onRemove, remove] { onRemove(remove); });
    return cell;
}
