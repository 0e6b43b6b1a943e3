#pragma once

#include "App/Data/ServerRow.h"
#include "App/Screens/Base/AppEngine.h"
#include "App/Screens/SectionedServerTableModel.h"
#include "ui_Servers.h"

#include <cstdint>
#include <optional>
#include <vector>

// The server list of the classic screens: favourites, recently chosen and all
// servers in one sectioned table; favourites, search, refresh, name or ping
// order (the latency sheet measures when a measurement is due) and the choice
// of the server, which the home screen learns through "ChangeServer".
class Servers : public AppEngine, public Ui_Servers {
    Q_OBJECT
public:
    using AppEngine::AppEngine;

    std::vector<ServerRow> AllServers;
    std::vector<ServerRow> FavServers;
    std::vector<ServerRow> RecentServers;

    void DoRefreshServers(QObject* sender);
    void DoSortServers(QObject* sender);
    void FastestServers();
    int numberOfRowsInTableView() const { return serverTable_.rowCount(); }
    void CellSelected(int row);
    void makeFavWithID(std::int64_t sid);
    // The "Fav" column's header: a press is only logged.
    void DoFav(QObject* sender);
    void searchFieldDidStartSearching();
    // The sid of an item row; nothing for a header row or no row.
    std::optional<std::int64_t> serverIdAt(int row);

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;

private:
    void reloadLists();
    void reloadData();
    void showStoreOrder();
    bool measurementDue();

    SectionedServerTableModel serverTable_{FavServers, RecentServers, AllServers};
};
