#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// A notification: its name and the object that posted it (may be null).
struct Notification {
    QString name;
    QObject* object = nullptr;
};

// Delivers named notifications to the observers registered for them, at once
// and on the main thread, in the order of registration. An observer's
// registrations end when the observer is destroyed.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    static NotificationCenter& defaultCenter();

    // `handler` runs for every notification named `name` whose object is
    // `object`; a null `object` accepts any poster.
    void addObserver(QObject* observer, const QString& name, QObject* object, Handler handler);
    void removeObserver(QObject* observer);
    void removeObserver(QObject* observer, const QString& name);

    // Returns once every matching observer has run. From another thread the
    // delivery still runs on the main thread, and the caller waits for it.
    void post(const QString& name, QObject* object = nullptr);

private:
    struct Registration {
        std::uint64_t id;
        QPointer<QObject> observer;
        const QObject* observerAddress;
        QString name;
        QPointer<QObject> object;
        bool anyObject;
        Handler handler;
    };

    void deliver(const Notification& notification);
    void dropDestroyed(const QObject* observer);

    std::vector<Registration> registrations_;
    std::uint64_t nextId_ = 1;
};
