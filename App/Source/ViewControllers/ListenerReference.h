#pragma once

#include <QObject>
#include <QPointer>

// A reference to a listener that does not own it and reads as none once the
// listener is destroyed. The listener is a QObject that declares the interface
// with Q_INTERFACES; any other object reads as none.
template <typename Interface> class ListenerReference {
public:
    void set(QObject* listener) { listener_ = listener; }
    Interface* get() const { return qobject_cast<Interface*>(listener_.data()); }

private:
    QPointer<QObject> listener_;
};
