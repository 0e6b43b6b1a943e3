#include "App/Source/ViewControllers/Views/ServiceText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace {

// Draws the label's text elided at the right to the label's width; the label
// keeps its whole (bounded) text.
class Elision : public QObject {
public:
    explicit Elision(QLabel* label) : QObject(label) { label->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) {
            return false;
        }
        auto* label = static_cast<QLabel*>(watched);
        const QRect area = label->contentsRect();
        const QString shown =
            label->fontMetrics().elidedText(label->text(), Qt::ElideRight, area.width());
        QPainter painter(label);
        label->style()->drawItemText(&painter, area, static_cast<int>(label->alignment()),
                                     label->palette(), label->isEnabled(), shown,
                                     label->foregroundRole());
        return true;
    }
};

} // namespace

namespace ServiceText {

void show(QLabel* label, const QString& text) {
    label->setTextFormat(Qt::PlainText);
    // The label takes the width it is given, not that of its text.
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
    if (label->findChild<Elision*>(QString(), Qt::FindDirectChildrenOnly) == nullptr) {
        new Elision(label);
    }
    label->setText(bounded(text));
}

} // namespace ServiceText
