#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class RestService;

// Country flags for every view that shows them, each kept in memory for the
// run once it has been loaded. Main thread only.
//
// Two kinds of key name a country. The screens that list stored servers have
// the server's ISO code: its flag is the installed flag set's picture, and any
// code that is not two letters naming a picture of that set shows the neutral
// flag. The connect window has the service's country key: its flag is fetched
// from the service once per address, requests meanwhile wait for that
// download, and a download that fails, or whose bytes are no picture of a
// flag's size, is remembered so that its address is not asked again.
class FlagCache {
public:
    using Loaded = std::function<void(const QImage& flag)>;

    // The cache installed for the application.
    static FlagCache& shared();

    explicit FlagCache(RestService& rest);

    // The flag of an ISO code ("de", " JP "), drawn at whatever size a view asks.
    QIcon ofIso(const QString& iso);
    // The same flag as a picture, for image views.
    QImage pictureOfIso(const QString& iso);

    // The flag of a service country key when it is here already, else a null image.
    QImage cached(const QString& country) const;
    // Runs `loaded` with the flag once it is here, in a later turn of the
    // event loop, unless `context` is gone by then. A context waits for one
    // callback per flag: asking again replaces the callback. Nothing runs
    // when the download fails or failed before.
    void load(const QString& country, QObject* context, Loaded loaded);

private:
    struct Waiter {
        QPointer<QObject> context;
        Loaded loaded;
    };

    void finish(const QString& address, const QImage& flag);

    RestService& rest_;
    QHash<QString, QIcon> isoFlags_;
    QHash<QString, QImage> flags_;
    QHash<QString, QList<Waiter>> waiting_;
    QSet<QString> failed_;
};
