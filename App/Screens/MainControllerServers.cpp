// The server list: refreshed from the web service into the store, and the
// server chosen for the home panel and the next connect.
#include "App/Screens/MainController.h"
#include "App/Source/Utils/FlagImage.h"

#include "App/Source/Connection/RestService.h"
#include "Platform/Log/Log.h"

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

void MainController::storeServerList(const QString& text) {
    ServersModel = QTServer::fromJSON(text, TextEncoding::UTF8, nullptr);
    withStore([this](DataBase& store) {
        if (ServersModel && ServersModel->servers()) {
            for (const QTServerElement& element : *ServersModel->servers()) {
                store.insertServer(element);
            }
        }
    });
    reloadSections();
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
    ServerName->setText(QString::fromStdString(SelectedServer->at("country")));
    ServerFlag->setImage(flagImageForIso(QString::fromStdString(SelectedServer->at("iso"))));
}
