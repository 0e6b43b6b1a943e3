/*
 * Keeps one list of registrations and runs the handlers whose name and object match a posted
 * notification. post() moves the call to the application's thread when needed; deliver() then
 * collects the matching ids and runs their handlers one by one. Entries leave the list through
 * removeObserver(), through the observer's destroyed signal, or in deliver() once the object they
 * watched is gone. The list has no lock, so observers must be added and removed on the thread that
 * delivers.
 */
#include "Platform/Notification/NotificationCenter.h"

#include "Platform/Lifetime/SharedInstance.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter() {
    return SharedInstance<NotificationCenter>::current();
}

void NotificationCenter::addObserver(QObject* observer, const QString& name, QObject* object,
                                     Handler handler) {
    // Must be computed before the push_back, which would make it true. One connection is enough,
    // as dropDestroyed() removes all entries of the observer together.
    const bool alreadyWatched =
        std::any_of(registrations_.begin(), registrations_.end(),
                    [observer](const Registration& r) { return r.observerAddress == observer; });
    // anyObject remembers that null was passed here: the QPointer also turns null when a watched
    // object dies, and that must not widen the match to every poster.
    registrations_.push_back(
        {nextId_++, observer, observer, name, object, object == nullptr, std::move(handler)});
    if (!alreadyWatched) {
        QObject::connect(observer, &QObject::destroyed,
                         [this, observer] { dropDestroyed(observer); });
    }
}

void NotificationCenter::removeObserver(QObject* observer) {
    std::erase_if(registrations_,
                  [observer](const Registration& r) { return r.observerAddress == observer; });
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name) {
    std::erase_if(registrations_, [observer, &name](const Registration& r) {
        return r.observerAddress == observer && r.name == name;
    });
}

void NotificationCenter::post(const QString& name, QObject* object) {
    const Notification notification{name, object};
    QCoreApplication* application = QCoreApplication::instance();
    // A blocking queued call to the current thread would deadlock, so it is used from other
    // threads only.
    if (application != nullptr && QThread::currentThread() != application->thread()) {
        QMetaObject::invokeMethod(
            application, [this, notification] { deliver(notification); },
            Qt::BlockingQueuedConnection);
        return;
    }
    deliver(notification);
}

// Handlers may add or remove registrations, or destroy observers, while the
// notification goes round: each one is looked up again before it runs.
void NotificationCenter::deliver(const Notification& notification) {
    std::erase_if(registrations_,
                  [](const Registration& r) { return !r.anyObject && r.object.isNull(); });
    std::vector<std::uint64_t> matching;
    for (const Registration& r : registrations_) {
        const bool objectMatches =
            r.anyObject || (r.object && r.object.data() == notification.object);
        if (r.name == notification.name && objectMatches) {
            matching.push_back(r.id);
        }
    }
    for (const std::uint64_t id : matching) {
        const auto found = std::find_if(registrations_.begin(), registrations_.end(),
                                        [id](const Registration& r) { return r.id == id; });
        if (found == registrations_.end() || found->observer.isNull()) {
            continue;
        }
        // Copied because the handler may remove its own entry or make the vector grow, destroying
        // the stored function while it runs.
        const Handler handler = found->handler;
        handler(notification);
    }
}

// Compares plain addresses because QPointers to the observer are already null when destroyed is
// emitted.
void NotificationCenter::dropDestroyed(const QObject* observer) {
    std::erase_if(registrations_,
                  [observer](const Registration& r) { return r.observerAddress == observer; });
}
