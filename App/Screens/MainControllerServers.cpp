// The server list: refreshed from the web service into the store, and the
// server chosen for the home panel and the next connect.
#include "App/Flags/FlagCache.h"
#include "App/Screens/MainController.h"
#include "App/Source/ViewControllers/Views/ServiceText.h"

#include "App/Data/ServerListRefresh.h"
#include "App/Source/Connection/RestService.h"
#include "Platform/Log/Log.h"

#include <utility>

#include <QDateTime>

void MainController::DoRefreshServers(QObject*) {
    stopPass();
    QPointer<MainController> self(this);
    RestService::sharedService().getServers(
        [self](const QString& text) {
            if (self) {
                self->storeServerList(text);
            }
        },
        [](const QString&) {});
    // A new store object, so the tables exist when the reply comes.
    DB.reset();
    withStore([](DataBase& store) { store.createTableNamed(); });
}

// Stored away from the main thread: the window keeps serving the user while a
// long list is written.
void MainController::storeServerList(const QString& text) {
    std::string path;
    if (!withStore([&path](DataBase& store) { path = store.path(); })) {
        return;
    }
    ServerListRefresh::start(text, path, this, [this](ServerListRefresh& refresh) {
        ServerListRefresh::release(std::exchange(ServersModel, refresh.model));
        if (refresh.storeFailure) {
            withStore([&](DataBase&) { throw StoreError(*refresh.storeFailure); });
        } else if (refresh.unreadable) {
            Log::notice("Server list not stored: %s", refresh.parseError.c_str());
            ShowAlertMessage(QString::fromLatin1(ServerListRefresh::kUnreadableAlert));
        }
        if (refresh.lists) {
            AllServers = std::move(refresh.lists->all);
            FavServers = std::move(refresh.lists->favourites);
            RecentServers = std::move(refresh.lists->recent);
            showServerSections();
            // Read in store order, as reloadSections() reads them.
            BtnDoSort->setProperty("tag", 0);
            BtnDoSort->setIcon(QIcon(QStringLiteral(":/images/alpha-n.svg")));
        } else {
            reloadSections();
        }
    });
}

// The lists come back in store order, so the sort button shows that order too.
void MainController::reloadSections() {
    withStore([this](DataBase& store) {
        AllServers = store.getAllServers();
        FavServers = store.getFavServers();
        RecentServers = store.getHistoryServers();
    });
    showServerSections();
    BtnDoSort->setProperty("tag", 0);
    BtnDoSort->setIcon(QIcon(QStringLiteral(":/images/alpha-n.svg")));
}

void MainController::chooseServer(std::string sid) {
    const std::int64_t now = QDateTime::currentSecsSinceEpoch();
    if (!withStore(
            [&](DataBase& store) { store.InsertTime(sid, static_cast<std::int32_t>(now)); })) {
        return;
    }
    showPanel(HomeView);
    reloadSections();
    withStore([&](DataBase& store) { SelectedServer = store.getSelectedServers(sid); });
    if (!SelectedServer) {
        return;
    }
    ServiceText::show(ServerName, QString::fromStdString(SelectedServer->at("country")));
    ServerFlag->setImage(
        FlagCache::shared().pictureOfIso(QString::fromStdString(SelectedServer->at("iso"))));
}
