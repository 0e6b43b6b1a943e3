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
        created->setExpiryTimeout(-1);
        return created;
    }();
    return *pool;
}

} // namespace

ServerListRefresh ServerListRefresh::run(const QString& reply, const std::string& storePath) {
    ServerListRefresh refresh;
    JSONError error;
    std::optional<QTServer> parsed = QTServer::fromJSON(reply, TextEncoding::UTF8, &error);
    if (!parsed) {
        refresh.parseError = error.description;
        refresh.unreadable = true;
        return refresh;
    }
    refresh.model = std::make_shared<QTServer>(std::move(*parsed));
    if (storePath.empty()) {
        return refresh;
    }
    if (!refresh.model->servers()) {
        refresh.unreadable = true;
        return refresh;
    }
    try {
        DataBase store(storePath);
        store.insertServers(*refresh.model->servers());
    } catch (const StoreError& failure) {
        refresh.storeFailure = failure.what();
    }
    return refresh;
}

void ServerListRefresh::start(const QString& reply, const std::string& storePath, QObject* context,
                              Done done) {
    QPointer<QObject> receiver(context);
    refreshThread().start([reply, storePath, receiver, done = std::move(done)] {
        auto refresh = std::make_shared<ServerListRefresh>(run(reply, storePath));
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [refresh, receiver, done] {
                if (receiver) {
                    done(*refresh);
                }
            },
            Qt::QueuedConnection);
    });
}
