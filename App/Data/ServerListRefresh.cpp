/*
 * Parses a server-list reply, saves it and reads the stored lists back, on a pool with a single
 * thread. start queues the work and posts the result to the application's thread; run does the
 * same work on the calling thread. Parse and store failures are recorded in the result instead of
 * being thrown.
 */
#include "App/Data/ServerListRefresh.h"

#include "App/Data/DataBase.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace {

// One writer at a time: two refreshes of one store would only wait on each
// other's lock.
QThreadPool& refreshThread() {
    static QThreadPool* pool = [] {
        auto* created = new QThreadPool(QCoreApplication::instance());
        created->setMaxThreadCount(1);
        // A negative expiry keeps the idle thread alive between refreshes.
        created->setExpiryTimeout(-1);
        return created;
    }();
    return *pool;
}

// A store that cannot be opened raises here as well: then no lists are read.
void storeAndRead(ServerListRefresh& refresh, const std::string& storePath) {
    try {
        DataBase store(storePath);
        if (!refresh.unreadable) {
            try {
                store.insertServers(*refresh.model->servers());
            } catch (const StoreError& failure) {
                // A failed insert is only noted, so the lists already in the store are still read.
                // If reading fails too, its message replaces this one.
                refresh.storeFailure = failure.what();
            }
        }
        refresh.lists = ServerListRefresh::Lists{store.getAllServers(), store.getFavServers(),
                                                 store.getHistoryServers()};
    } catch (const StoreError& failure) {
        refresh.storeFailure = failure.what();
    }
}

} // namespace

ServerListRefresh ServerListRefresh::run(const QString& reply, const std::string& storePath) {
    ServerListRefresh refresh;
    JSONError error;
    std::optional<QTServer> parsed = QTServer::fromJSON(reply, TextEncoding::UTF8, &error);
    if (parsed) {
        refresh.model = std::make_shared<QTServer>(std::move(*parsed));
    } else {
        refresh.parseError = error.description;
    }
    if (storePath.empty()) {
        return refresh;
    }
    // True also for a reply that parsed but has no list; storeAndRead relies on this before it
    // dereferences servers().
    refresh.unreadable = !refresh.model || !refresh.model->servers();
    storeAndRead(refresh, storePath);
    return refresh;
}

void ServerListRefresh::release(std::shared_ptr<QTServer> model) {
    if (model) {
        // If this is the last reference, the model is destroyed on the pool's thread, after any
        // work queued earlier.
        refreshThread().start([model = std::move(model)]() mutable { model.reset(); });
    }
}

void ServerListRefresh::start(const QString& reply, const std::string& storePath, QObject* context,
                              Done done) {
    QPointer<QObject> receiver(context);
    refreshThread().start([reply, storePath, receiver, done = std::move(done)] {
        auto refresh = std::make_shared<ServerListRefresh>(run(reply, storePath));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [refresh, receiver, done] {
                // Checked on delivery: a context destroyed in the meantime leaves the pointer null
                // and `done` is not called.
                if (receiver) {
                    done(*refresh);
                }
            },
            Qt::QueuedConnection);
    });
}
