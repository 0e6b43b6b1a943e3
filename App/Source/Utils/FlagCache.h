#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class RestService;

// Country flags for every view that shows them: each flag address is fetched
// once and kept in memory for the run. Requests for an address whose download
// is under way wait for that download. A download that fails, or whose bytes
// are no picture of a flag's size, is remembered for the run too: its address
// is not asked again. Main thread only.
class FlagCache {
public:
    using Loaded = std::function<void(const QImage& flag)>;

    // The cache of the application's web service client.
    static FlagCache& shared();

    explicit FlagCache(RestService& rest);

    // The flag of a country key when it is here already, else a null image.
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
    QHash<QString, QImage> flags_;
    QHash<QString, QList<Waiter>> waiting_;
    QSet<QString> failed_;
};
