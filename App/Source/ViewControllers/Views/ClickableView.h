#pragma once

#include "App/Source/ViewControllers/ClickListener.h"
#include "App/Source/ViewControllers/ListenerReference.h"

#include <QWidget>

// A view that reports each single click on itself (not the second click of a
// double click) to its listener.
class ClickableView : public QWidget {
    Q_OBJECT
public:
    explicit ClickableView(QWidget* parent = nullptr);

    ClickListener* listener() const { return listener_.get(); }
    void setListener(QObject* listener) { listener_.set(listener); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ListenerReference<ClickListener> listener_;
    int clickCount_ = 0;
};
